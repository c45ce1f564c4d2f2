#include "kit/correctifs/rendu_gpu/texte/renderer_text_system.hpp"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "kit/correctifs/rendu_gpu/texte/hachage_rapide.hpp"
#include "kit/correctifs/rendu_gpu/texte/pick_best_face.hpp"
#include "kit/correctifs/rendu_gpu/texte/rasteriseur_de_glyphes.hpp"

namespace orvath::kit::rendu_gpu {

namespace {

constexpr std::string_view nom_emoji = "NotoColorEmoji";
constexpr const char* message_aucune_face = "requested font family contains no font matching the other parameters";

spdlog::logger& journal() {
  static std::shared_ptr<spdlog::logger> j = [] {
    constexpr const char* nom = "rendu_gpu::text_system";
    if (auto existant = spdlog::get(nom)) return existant;
    auto defaut = spdlog::default_logger();
    auto nouveau = std::make_shared<spdlog::logger>(nom, defaut->sinks().begin(), defaut->sinks().end());
    nouveau->set_level(defaut->level());
    return nouveau;
  }();
  return *j;
}

ErreurTexte police_inconnue(IdDePolice id) {
  return ErreurTexte{fmt::format("erreur interne : identifiant de police inconnu ({})", id)};
}

std::string locale_de_l_environnement() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* valeur = std::getenv(variable);
    if (valeur == nullptr || *valeur == '\0') continue;
    std::string tag(valeur);
    tag = tag.substr(0, tag.find_first_of(".@"));
    if (tag == "C" || tag == "POSIX" || tag.empty()) return {};
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
  }
  return {};
}

bool listes_egales(const ListeDeFeatures& a, const ListeDeFeatures& b) {
  if (a == b) return true;
  const std::size_t na = a ? a->size() : 0, nb = b ? b->size() : 0;
  if (na != nb) return false;
  return na == 0 || *a == *b;
}

bool replis_egaux(const ListeDeReplis& a, const ListeDeReplis& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return *a == *b;
}

std::uint64_t hacher_chaine(std::string_view s) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// Paragraph separators (bidirectional class B).
bool est_separateur(char32_t c) {
  return c == 0x0A || c == 0x0D || c == 0x1C || c == 0x1D || c == 0x1E || c == 0x85 || c == 0x2029;
}

bool est_ascii(std::string_view t) {
  std::size_t i = 0;
  const std::size_t pas = t.size() >= 64 ? 64 : 8;
  for (; i + pas <= t.size(); i += pas) {
    std::uint64_t cumul = 0;
    for (std::size_t k = 0; k < pas; k += 8) {
      std::uint64_t mot;
      std::memcpy(&mot, t.data() + i + k, 8);
      cumul |= mot;
    }
    if (cumul & 0x8080808080808080ull) return false;
  }
  for (; i < t.size(); ++i) {
    if (static_cast<unsigned char>(t[i]) & 0x80) return false;
  }
  return true;
}

}  // namespace

bool operator==(const FamilyKey& a, const FamilyKey& b) {
  return a.famille == b.famille && listes_egales(a.features, b.features) && replis_egaux(a.fallbacks, b.fallbacks);
}

std::size_t HachageDeFamille::operator()(const FamilyKey& k) const noexcept {
  HachageRapide h;
  h.ajouter(hacher_chaine(k.famille));
  if (k.features) {
    for (const auto& [nom, valeur] : *k.features) {
      h.ajouter(hacher_chaine(nom));
      h.ajouter(valeur);
    }
  }
  h.ajouter(k.fallbacks ? 1 : 0);
  if (k.fallbacks) {
    for (const auto& nom : *k.fallbacks) h.ajouter(hacher_chaine(nom));
  }
  return static_cast<std::size_t>(h.valeur());
}

std::size_t HachageDeFamille::operator()(const FaceKey& k) const noexcept {
  HachageRapide h((*this)(k.famille));
  h.ajouter(k.face);
  return static_cast<std::size_t>(h.valeur());
}

std::expected<std::vector<FeatureSetting>, ErreurTexte> feature_settings(const ListeDeFeatures& features) {
  std::vector<FeatureSetting> settings;
  if (!features) return settings;
  for (const auto& [nom, valeur] : *features) {
    if (nom.size() != 4) return std::unexpected(ErreurTexte{"Incorrect feature flag format"});
    FeatureSetting f;
    std::memcpy(f.tag.data(), nom.data(), 4);
    f.valeur = valeur;
    settings.push_back(f);
  }
  return settings;
}

// Grapheme cluster boundaries over UTF-8 text (ICU), offsets in bytes.
struct RendererTextSystem::Segmenteur {
  UBreakIterator* iterateur = nullptr;
  UText* texte = nullptr;

  ~Segmenteur() {
    if (iterateur != nullptr) ubrk_close(iterateur);
    if (texte != nullptr) utext_close(texte);
  }

  // Calls visiter(debut, fin) for every cluster of `t`, offsets relative
  // to `t`.
  template <class Visiter>
  void grappes(std::string_view t, Visiter visiter) {
    if (t.empty()) return;
    UErrorCode e = U_ZERO_ERROR;
    texte = utext_openUTF8(texte, t.data(), static_cast<int64_t>(t.size()), &e);
    if (U_SUCCESS(e)) ubrk_setUText(iterateur, texte, &e);
    if (U_FAILURE(e)) {
      // Without segmentation every character is its own cluster.
      for (std::size_t i = 0; i < t.size();) {
        std::size_t l = 0;
        decoder_utf8(t, i, l);
        visiter(i, i + l);
        i += l;
      }
      return;
    }
    int32_t debut = ubrk_first(iterateur);
    for (int32_t fin = ubrk_next(iterateur); fin != UBRK_DONE; debut = fin, fin = ubrk_next(iterateur)) {
      visiter(static_cast<std::size_t>(debut), static_cast<std::size_t>(fin));
    }
  }
};

std::expected<std::shared_ptr<RendererTextSystem>, ErreurTexte> RendererTextSystem::creer(Reglages reglages) {
  std::string locale = reglages.locale.empty() ? locale_de_l_environnement() : reglages.locale;
  auto systeme = SystemeDePolices::creer(reglages.polices_installees, locale);
  if (!systeme) return std::unexpected(systeme.error());
  std::shared_ptr<RendererTextSystem> ts(new RendererTextSystem());
  ts->etat_.font_system = std::move(*systeme);
  ts->segmenteur_ = std::make_shared<Segmenteur>();
  UErrorCode e = U_ZERO_ERROR;
  ts->segmenteur_->iterateur = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &e);
  if (U_FAILURE(e)) return std::unexpected(ErreurTexte{"segmentation en graphèmes indisponible"});
  return ts;
}

// ---- 13.201: registration, listener, family names ----

std::vector<std::size_t> RendererTextSystem::register_fonts(std::vector<FichierDePolice> fichiers) {
  std::unique_lock verrou(verrou_);
  etat_.family_cache.clear();
  etat_.font_system->vider_correspondances();
  std::vector<std::size_t> faces;
  for (const auto& fichier : fichiers) faces.push_back(etat_.font_system->base().charger_fichier(fichier).size());
  return faces;
}

void RendererTextSystem::set_missing_glyph_listener(std::shared_ptr<MissingGlyphListener> ecouteur) {
  std::unique_lock verrou(verrou_);
  etat_.missing_glyph_listener = std::move(ecouteur);
}

std::vector<std::string> RendererTextSystem::family_names() const {
  std::shared_lock verrou(verrou_);
  std::vector<std::string> noms;
  for (const auto& face : etat_.font_system->base().faces()) {
    if (!face.familles.empty()) noms.push_back(face.familles.front());
  }
  std::sort(noms.begin(), noms.end());
  noms.erase(std::unique(noms.begin(), noms.end()), noms.end());
  return noms;
}

// ---- 13.202: resolution ----

std::expected<IdDePolice, ErreurTexte> RendererTextSystem::resolve_font(const DescriptionDePolice& d) {
  std::unique_lock verrou(verrou_);
  FamilyKey cle{d.famille, d.features, d.familles_de_repli};
  auto trouve = etat_.family_cache.find(cle);
  if (trouve == etat_.family_cache.end()) {
    auto liste = load_family_faces(d.famille, d.features, d.familles_de_repli);
    if (!liste) return std::unexpected(liste.error());
    trouve = etat_.family_cache.emplace(std::move(cle), std::move(*liste)).first;
  }
  const std::vector<IdDePolice> ids = trouve->second;
  if (ids.empty()) return std::unexpected(ErreurTexte{message_aucune_face});
  std::vector<StyleDeFace> styles;
  for (IdDePolice id : ids) {
    const FaceDeBase* face = etat_.font_system->base().face(etat_.loaded_fonts[id].font->id_de_face());
    if (face == nullptr) return std::unexpected(ErreurTexte{"font face not found in database"});
    styles.push_back({static_cast<float>(face->poids), etirement_en_fraction(face->etirement), face->style});
  }
  const auto choix = pick_best_face(styles, 1.0f, d.style, d.poids);
  if (!choix) return std::unexpected(ErreurTexte{message_aucune_face});
  return ids[*choix];
}

std::expected<std::vector<IdDePolice>, ErreurTexte> RendererTextSystem::load_family_faces(
    const std::string& famille, const ListeDeFeatures& features, const ListeDeReplis& fallbacks) {
  auto& base = etat_.font_system->base();

  // 1. Fallback families.
  std::vector<FallbackFont> replis;
  if (fallbacks) {
    for (const std::string& f : *fallbacks) {
      FamilyKey cle{f, features, nullptr};
      auto trouve = etat_.family_cache.find(cle);
      if (trouve == etat_.family_cache.end()) {
        auto liste = load_family_faces(f, features, nullptr);
        if (!liste) return std::unexpected(liste.error());
        trouve = etat_.family_cache.emplace(std::move(cle), std::move(*liste)).first;
      }
      if (trouve->second.empty()) continue;
      const IdDePolice premier = trouve->second.front();
      const FaceDeBase* face = base.face(etat_.loaded_fonts[premier].font->id_de_face());
      if (face != nullptr && !face->familles.empty()) replis.push_back({premier, face->familles.front()});
    }
  }

  // 2. The colour emoji face, always last.
  const bool emoji_deja = std::any_of(replis.begin(), replis.end(), [&](const FallbackFont& r) {
    return etat_.loaded_fonts[r.font_id].is_known_emoji;
  });
  if (!emoji_deja) {
    const FaceDeBase* emoji = nullptr;
    for (const auto& face : base.faces()) {
      if (face.nom_postscript == nom_emoji && !face.familles.empty()) {
        emoji = &face;
        break;
      }
    }
    if (emoji != nullptr) {
      const std::string famille_emoji = emoji->familles.front();
      const IdDeFace id_face = emoji->id;
      FaceKey cle{FamilyKey{famille_emoji, features, nullptr}, id_face};
      IdDePolice id_emoji = 0;
      if (auto trouve = etat_.face_cache.find(cle); trouve != etat_.face_cache.end()) {
        id_emoji = trouve->second;
      } else {
        auto police = etat_.font_system->ouvrir(id_face, 400);
        if (!police) return std::unexpected(ErreurTexte{"Could not load the emoji font"});
        auto settings = feature_settings(features);
        if (!settings) return std::unexpected(settings.error());
        id_emoji = etat_.loaded_fonts.size();
        etat_.loaded_fonts.push_back(LoadedFont{std::move(*settings), *police,
                                                std::make_shared<const std::vector<FallbackFont>>(), true});
        etat_.face_cache.emplace(std::move(cle), id_emoji);
      }
      replis.push_back({id_emoji, famille_emoji});
    }
  }
  auto replis_figes = std::make_shared<const std::vector<FallbackFont>>(std::move(replis));

  // 3. Alias.
  std::string cherche = famille;
  if (famille == alias_interface_systeme) cherche = etat_.ui_family;
  else if (famille == alias_sans_editeur || famille == alias_long_sans_editeur) cherche = "IBM Plex Sans";
  else if (famille == alias_mono_editeur || famille == alias_long_mono_editeur) cherche = "Lilex";

  // 4. Faces of the family.
  std::vector<std::pair<IdDeFace, std::string>> collectees;
  for (const auto& face : base.faces()) {
    if (std::find(face.familles.begin(), face.familles.end(), cherche) != face.familles.end())
      collectees.emplace_back(face.id, face.nom_postscript);
  }

  // 5. Features.
  auto settings = feature_settings(features);
  if (!settings) return std::unexpected(settings.error());

  // 6. Open, test and register each face.
  std::vector<IdDePolice> resultat;
  for (const auto& [id_face, nom_ps] : collectees) {
    FaceKey cle{FamilyKey{famille, features, fallbacks}, id_face};
    if (auto trouve = etat_.face_cache.find(cle); trouve != etat_.face_cache.end()) {
      etat_.loaded_fonts[trouve->second].fallbacks = replis_figes;
      resultat.push_back(trouve->second);
      continue;
    }
    auto police = etat_.font_system->ouvrir(id_face, 400);
    if (!police) return std::unexpected(ErreurTexte{"Could not load font"});
    const bool icones = nom_ps == "Segoe Fluent Icons" || nom_ps == "SegoeFluentIcons";
    if (!(*police)->glyphe_du_caractere(U'm') && !icones) continue;
    const IdDePolice id = etat_.loaded_fonts.size();
    etat_.loaded_fonts.push_back(LoadedFont{*settings, *police, replis_figes, nom_ps == nom_emoji});
    etat_.face_cache.emplace(std::move(cle), id);
    resultat.push_back(id);
  }
  return resultat;
}

// ---- 13.203: metrics and lookups ----

std::expected<MetriquesDePolice, ErreurTexte> RendererTextSystem::face_metrics(IdDePolice id) const {
  std::shared_lock verrou(verrou_);
  if (id >= etat_.loaded_fonts.size()) return std::unexpected(police_inconnue(id));
  const MetriquesDeFace& m = etat_.loaded_fonts[id].font->metriques();
  MetriquesDePolice r;
  r.unites_par_em = m.unites_par_em;
  r.ascent = m.ascent;
  r.descent = -m.descent;
  r.interligne = m.interligne;
  r.position_soulignement = m.position_soulignement;
  r.epaisseur_soulignement = m.epaisseur_soulignement;
  r.hauteur_capitales = m.hauteur_capitales;
  r.hauteur_x = m.hauteur_x;
  r.boite = {0, 0, m.avance_maximale, m.ascent + m.descent};
  return r;
}

std::expected<Taille<float>, ErreurTexte> RendererTextSystem::glyph_advance(IdDePolice id,
                                                                           std::uint32_t glyphe) const {
  std::shared_lock verrou(verrou_);
  if (id >= etat_.loaded_fonts.size()) return std::unexpected(police_inconnue(id));
  const auto& police = *etat_.loaded_fonts[id].font;
  const auto g = static_cast<std::uint16_t>(glyphe);
  return Taille<float>{police.avance_horizontale(g), police.avance_verticale(g)};
}

std::expected<Bornes<float>, ErreurTexte> RendererTextSystem::glyph_typographic_bounds(IdDePolice id,
                                                                                      std::uint32_t glyphe) const {
  auto avance = glyph_advance(id, glyphe);
  if (!avance) return std::unexpected(avance.error());
  return Bornes<float>{0, 0, avance->largeur, avance->hauteur};
}

std::expected<std::optional<std::uint32_t>, ErreurTexte> RendererTextSystem::glyph_for_character(IdDePolice id,
                                                                                                char32_t c) const {
  std::shared_lock verrou(verrou_);
  if (id >= etat_.loaded_fonts.size()) return std::unexpected(police_inconnue(id));
  return etat_.loaded_fonts[id].font->glyphe_du_caractere(c);
}

std::optional<FontAttributes> RendererTextSystem::font_attributes(IdDePolice id) const {
  const LoadedFont& lf = etat_.loaded_fonts[id];
  const FaceDeBase* face = etat_.font_system->base().face(lf.font->id_de_face());
  if (face == nullptr) {
    journal().warn("font face not found in database for font_id {}", id);
    return std::nullopt;
  }
  if (face->familles.empty()) {
    journal().warn("font face has no family names for font_id {}", id);
    return std::nullopt;
  }
  return FontAttributes{lf.features, face->familles.front(), lf.fallbacks, face->poids, face->style, face->etirement};
}

AttributsDeMiseEnForme RendererTextSystem::shaping_attributes(const FontAttributes& a, IdDePolice id) const {
  return AttributsDeMiseEnForme{a.famille, a.poids, a.style, a.etirement, a.features, id};
}

AttributsDeMiseEnForme RendererTextSystem::attributs_de_repli(const FontAttributes& a, const FallbackFont& r) const {
  const bool emoji = r.font_id < etat_.loaded_fonts.size() && etat_.loaded_fonts[r.font_id].is_known_emoji;
  if (emoji) return AttributsDeMiseEnForme{r.famille, 400, StyleDePolice::normal, 5, a.features, r.font_id};
  return AttributsDeMiseEnForme{r.famille, a.poids, a.style, a.etirement, a.features, r.font_id};
}

std::expected<void, ErreurTexte> RendererTextSystem::warm_font_matches(std::span<const IdDePolice> polices) {
  std::unique_lock verrou(verrou_);
  for (IdDePolice id : polices) {
    if (id >= etat_.loaded_fonts.size()) return std::unexpected(police_inconnue(id));
  }
  for (IdDePolice id : polices) {
    auto a = font_attributes(id);
    if (!a) continue;
    etat_.font_system->correspondances(shaping_attributes(*a, id));
    if (a->fallbacks) {
      for (const auto& repli : *a->fallbacks) etat_.font_system->correspondances(attributs_de_repli(*a, repli));
    }
  }
  return {};
}

// ---- 13.210: rasterisation ----

std::expected<RenderedGlyph, ErreurTexte> RendererTextSystem::render_glyph_image(const GlyphRasterParams& p) {
  if (p.font_id >= etat_.loaded_fonts.size()) return std::unexpected(police_inconnue(p.font_id));
  auto image = rasteriser_glyphe(*etat_.loaded_fonts[p.font_id].font, p);
  if (image) ++etat_.rendus;
  return image;
}

std::expected<Bornes<std::int32_t>, ErreurTexte> RendererTextSystem::glyph_bounds(const GlyphRasterParams& p) {
  std::unique_lock verrou(verrou_);
  auto image = render_glyph_image(p);
  if (!image) return std::unexpected(image.error());
  Bornes<std::int32_t> bornes{image->gauche, -image->haut, static_cast<std::int32_t>(image->largeur),
                              static_cast<std::int32_t>(image->hauteur)};
  if (image->largeur != 0 && image->hauteur != 0) etat_.raster_cache.insert_or_assign(p, std::move(*image));
  return bornes;
}

std::expected<std::pair<Taille<std::int32_t>, std::vector<std::uint8_t>>, ErreurTexte> RendererTextSystem::glyph_bitmap(
    const GlyphRasterParams& p, Bornes<std::int32_t> bornes) {
  std::unique_lock verrou(verrou_);
  if (bornes.largeur == 0 || bornes.hauteur == 0) return std::unexpected(ErreurTexte{"glyph bounds are empty"});
  RenderedGlyph image;
  if (auto trouve = etat_.raster_cache.find(p); trouve != etat_.raster_cache.end()) {
    image = std::move(trouve->second);
    etat_.raster_cache.erase(trouve);
  } else {
    auto rendu = render_glyph_image(p);
    if (!rendu) return std::unexpected(rendu.error());
    image = std::move(*rendu);
  }
  std::vector<std::uint8_t> octets = std::move(image.octets);
  if (image.contenu == ContenuDeGlyphe::masque_sous_pixel || image.contenu == ContenuDeGlyphe::couleur) {
    for (std::size_t i = 0; i + 4 <= octets.size(); i += 4) std::swap(octets[i], octets[i + 2]);
  } else if (p.subpixel_rendering) {
    std::vector<std::uint8_t> quadruple(octets.size() * 4);
    for (std::size_t i = 0; i < octets.size(); ++i) std::fill_n(quadruple.begin() + static_cast<std::ptrdiff_t>(i * 4), 4, octets[i]);
    octets = std::move(quadruple);
  }
  return std::pair{Taille<std::int32_t>{bornes.largeur, bornes.hauteur}, std::move(octets)};
}

// ---- 13.204: line layout ----

bool RendererTextSystem::tout_couvert(std::string_view texte, IdDePolice police) const {
  if (est_ascii(texte)) return true;
  for (std::size_t i = 0; i < texte.size();) {
    if (static_cast<unsigned char>(texte[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t l = 0;
    if (!couvre(police, decoder_utf8(texte, i, l))) return false;
    i += l;
  }
  return true;
}

bool RendererTextSystem::couvre(IdDePolice id, char32_t c) const {
  return id < etat_.loaded_fonts.size() && etat_.loaded_fonts[id].font->glyphe_du_caractere(c).has_value();
}

std::expected<IdDePolice, ErreurTexte> RendererTextSystem::font_for_database_face(IdDeFace face) {
  for (IdDePolice i = 0; i < etat_.loaded_fonts.size(); ++i) {
    if (etat_.loaded_fonts[i].font->id_de_face() == face) return i;
  }
  const FaceDeBase* f = etat_.font_system->base().face(face);
  if (f == nullptr) return std::unexpected(ErreurTexte{"fallback face not found in the database"});
  const bool emoji = f->nom_postscript == nom_emoji;
  auto police = etat_.font_system->ouvrir(face, 400);
  if (!police) return std::unexpected(ErreurTexte{"failed to get the fallback font from the font system"});
  etat_.loaded_fonts.push_back(
      LoadedFont{{}, *police, std::make_shared<const std::vector<FallbackFont>>(), emoji});
  return etat_.loaded_fonts.size() - 1;
}

std::expected<MiseEnLigne, ErreurTexte> RendererTextSystem::shape_line(std::string_view texte, float taille,
                                                                       std::span<const PorteeDePolice> runs) {
  std::unique_lock verrou(verrou_);
  // The runs must stay inside the text, on character boundaries, in fonts
  // of this text system.
  std::size_t position = 0;
  for (const auto& run : runs) {
    if (run.police >= etat_.loaded_fonts.size()) return std::unexpected(police_inconnue(run.police));
    if (run.longueur > texte.size() - position) {
      return std::unexpected(ErreurTexte{"erreur interne : les portées de police dépassent le texte"});
    }
    position += run.longueur;
    if (position < texte.size() && (static_cast<unsigned char>(texte[position]) & 0xC0) == 0x80) {
      return std::unexpected(ErreurTexte{"erreur interne : une portée de police coupe un caractère"});
    }
  }

  // 1. Paragraph separators.
  bool separateur = false;
  for (unsigned char o : texte) {
    if (o == 0x0A || o == 0x0D || o == 0x1C || o == 0x1D || o == 0x1E) {
      separateur = true;
      break;
    }
  }
  if (!separateur && !est_ascii(texte)) {
    for (std::size_t i = 0; i < texte.size() && !separateur;) {
      std::size_t l = 0;
      separateur = est_separateur(decoder_utf8(texte, i, l));
      i += l;
    }
  }
  if (!separateur) return shape_text(texte, runs, taille);

  MiseEnLigne cumul;
  cumul.taille_de_police = taille;
  cumul.longueur = texte.size();
  std::size_t debut = 0;
  for (std::size_t i = 0; i < texte.size();) {
    std::size_t l = 0;
    const char32_t c = decoder_utf8(texte, i, l);
    if (est_separateur(c)) {
      shape_segment(texte, runs, debut, i, taille, cumul);
      shape_segment(texte, runs, i, i + l, taille, cumul);
      debut = i + l;
    }
    i += l;
  }
  shape_segment(texte, runs, debut, texte.size(), taille, cumul);
  return cumul;
}

void RendererTextSystem::shape_segment(std::string_view texte, std::span<const PorteeDePolice> runs,
                                       std::size_t debut, std::size_t fin, float taille, MiseEnLigne& cumul) {
  if (debut >= fin) return;
  std::vector<PorteeDePolice> coupees;
  std::size_t position = 0;
  for (const auto& run : runs) {
    const std::size_t a = std::max(position, debut);
    const std::size_t b = std::min(position + run.longueur, fin);
    if (a < b) coupees.push_back({b - a, run.police});
    position += run.longueur;
  }
  MiseEnLigne piece = shape_text(texte.substr(debut, fin - debut), coupees, taille);
  for (auto& run : piece.runs) {
    for (auto& g : run.glyphes) {
      g.index += debut;
      g.x += cumul.largeur;
    }
    if (!cumul.runs.empty() && cumul.runs.back().police == run.police) {
      auto& dernier = cumul.runs.back().glyphes;
      dernier.insert(dernier.end(), run.glyphes.begin(), run.glyphes.end());
    } else {
      cumul.runs.push_back(std::move(run));
    }
  }
  cumul.largeur += piece.largeur;
  cumul.ascent = std::max(cumul.ascent, piece.ascent);
  cumul.descent = std::max(cumul.descent, piece.descent);
}

MiseEnLigne RendererTextSystem::shape_text(std::string_view texte, std::span<const PorteeDePolice> runs,
                                           float taille) {
  // 1. Attribute spans, split by coverage where the font has fallbacks.
  std::vector<PorteeDAttributs> portees;
  std::size_t s = 0;
  for (const auto& run : runs) {
    const std::size_t n = run.longueur;
    const IdDePolice f = run.police;
    auto attributs = n == 0 ? std::nullopt : font_attributes(f);
    if (attributs) {
      const AttributsDeMiseEnForme primaire = shaping_attributes(*attributs, f);
      const auto& replis = *etat_.loaded_fonts[f].fallbacks;
      if (replis.empty() || tout_couvert(texte.substr(s, n), f)) {
        // Every cluster starts with a character the primary font has (ASCII
        // needs no test): one primary segment, without walking clusters.
        portees.push_back({s, s + n, primaire});
      } else {
        // Segment: fallback index, or -1 for the primary font.
        std::ptrdiff_t courant = -1;
        std::size_t debut_segment = s;
        const auto fermer = [&](std::size_t fin) {
          if (fin > debut_segment) {
            portees.push_back({debut_segment, fin,
                               courant < 0 ? primaire
                                           : attributs_de_repli(*attributs, replis[static_cast<std::size_t>(courant)])});
          }
          debut_segment = fin;
        };
        segmenteur_->grappes(texte.substr(s, n), [&](std::size_t a, std::size_t b) {
          std::ptrdiff_t voulu = -1;
          if (b > a) {
            std::size_t l = 0;
            const char32_t c = decoder_utf8(texte, s + a, l);
            if (c >= 0x80 && !couvre(f, c)) {
              if (courant >= 0 && couvre(replis[static_cast<std::size_t>(courant)].font_id, c)) {
                voulu = courant;
              } else {
                for (std::size_t k = 0; k < replis.size(); ++k) {
                  if (couvre(replis[k].font_id, c)) {
                    voulu = static_cast<std::ptrdiff_t>(k);
                    break;
                  }
                }
              }
            }
          }
          if (voulu != courant) {
            fermer(s + a);
            courant = voulu;
          }
        });
        fermer(s + n);
      }
    }
    s += n;
  }

  // 2. Shaping.
  LigneDisposee ligne = etat_.font_system->disposer(texte, AttributsDeMiseEnForme{}, portees, taille);

  // 3. Missing clusters.
  std::vector<MissingCluster> rapport;
  if (etat_.missing_glyph_listener) {
    std::vector<std::size_t> manquants;
    for (const auto& g : ligne.glyphes) {
      if (g.glyphe == 0) manquants.push_back(g.debut);
    }
    std::sort(manquants.begin(), manquants.end());
    manquants.erase(std::unique(manquants.begin(), manquants.end()), manquants.end());
    std::size_t k = 0;
    segmenteur_->grappes(texte, [&](std::size_t a, std::size_t b) {
      while (k < manquants.size() && manquants[k] < a) ++k;
      if (k >= manquants.size() || manquants[k] >= b) return;
      bool monospace = false;
      if (!runs.empty()) {
        std::size_t position = 0;
        const PorteeDePolice* porteuse = &runs.back();
        for (const auto& run : runs) {
          if (manquants[k] < position + run.longueur) {
            porteuse = &run;
            break;
          }
          position += run.longueur;
        }
        const FaceDeBase* face =
            etat_.font_system->base().face(etat_.loaded_fonts[porteuse->police].font->id_de_face());
        monospace = face != nullptr && face->monospace;
      }
      rapport.push_back({std::make_shared<const std::string>(texte.substr(a, b - a)), monospace});
      while (k < manquants.size() && manquants[k] < b) ++k;
    });
  }

  // 4. Glyph runs.
  MiseEnLigne resultat;
  resultat.taille_de_police = taille;
  resultat.largeur = ligne.largeur;
  resultat.ascent = ligne.ascent;
  resultat.descent = ligne.descent;
  resultat.longueur = texte.size();
  for (const auto& g : ligne.glyphes) {
    IdDePolice f = g.metadonnee;
    if (f >= etat_.loaded_fonts.size() || etat_.loaded_fonts[f].font->id_de_face() != g.face) {
      auto autre = font_for_database_face(g.face);
      if (!autre) {
        journal().warn("could not resolve the font id of database face {}: {}", g.face, autre.error().message);
        continue;
      }
      f = *autre;
    }
    const bool emoji = etat_.loaded_fonts[f].is_known_emoji;
    if (g.glyphe == 3 && emoji) continue;
    GlypheFaconne sortie{g.glyphe, g.x, g.y, g.debut, emoji};
    if (resultat.runs.empty() || resultat.runs.back().police != f) resultat.runs.push_back({f, {}});
    resultat.runs.back().glyphes.push_back(sortie);
  }

  // 5. The listener hears the report even when it is empty.
  if (etat_.missing_glyph_listener) etat_.missing_glyph_listener->glyphes_manquants(std::move(rapport));
  return resultat;
}

// ---- diagnostics ----

std::size_t RendererTextSystem::nombre_de_polices_chargees() const {
  std::shared_lock verrou(verrou_);
  return etat_.loaded_fonts.size();
}

std::optional<std::string> RendererTextSystem::nom_postscript(IdDePolice id) const {
  std::shared_lock verrou(verrou_);
  if (id >= etat_.loaded_fonts.size()) return std::nullopt;
  const FaceDeBase* face = etat_.font_system->base().face(etat_.loaded_fonts[id].font->id_de_face());
  if (face == nullptr) return std::nullopt;
  return face->nom_postscript;
}

std::optional<std::string> RendererTextSystem::famille_de(IdDePolice id) const {
  std::shared_lock verrou(verrou_);
  if (id >= etat_.loaded_fonts.size()) return std::nullopt;
  const FaceDeBase* face = etat_.font_system->base().face(etat_.loaded_fonts[id].font->id_de_face());
  if (face == nullptr || face->familles.empty()) return std::nullopt;
  return face->familles.front();
}

std::vector<FallbackFont> RendererTextSystem::replis_de(IdDePolice id) const {
  std::shared_lock verrou(verrou_);
  if (id >= etat_.loaded_fonts.size()) return {};
  return *etat_.loaded_fonts[id].fallbacks;
}

bool RendererTextSystem::est_emoji_connu(IdDePolice id) const {
  std::shared_lock verrou(verrou_);
  return id < etat_.loaded_fonts.size() && etat_.loaded_fonts[id].is_known_emoji;
}

std::size_t RendererTextSystem::taille_du_cache_de_rendu() const {
  std::shared_lock verrou(verrou_);
  return etat_.raster_cache.size();
}

std::uint64_t RendererTextSystem::rendus_effectues() const {
  std::shared_lock verrou(verrou_);
  return etat_.rendus;
}

std::size_t RendererTextSystem::correspondances_en_cache() const {
  std::shared_lock verrou(verrou_);
  return etat_.font_system->nombre_de_correspondances();
}

std::size_t RendererTextSystem::familles_en_cache() const {
  std::shared_lock verrou(verrou_);
  return etat_.family_cache.size();
}

}  // namespace orvath::kit::rendu_gpu
