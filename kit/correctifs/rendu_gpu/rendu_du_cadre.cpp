#include "kit/correctifs/rendu_gpu/rendu_du_cadre.hpp"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <bit>
#include <cstring>
#include <variant>

#include <fmt/format.h>

#include "cadriciel/gpu/vulkan/instance_vulkan.hpp"
#include "cadriciel/plateforme/fenetre.hpp"
#include "kit/correctifs/rendu_gpu/gpu_renderer.hpp"
#include "kit/correctifs/rendu_gpu/journal_rendu.hpp"
#include "kit/correctifs/rendu_gpu/tessellation_chemin.hpp"
#include "kit/correctifs/rendu_gpu/texte/hachage_rapide.hpp"

namespace orvath::kit::rendu_gpu {

namespace cadre = cadriciel::cadre;

Hsla hsla_de(const cadre::Couleur& c) {
  const float r = std::clamp(c.r, 0.0f, 1.0f), v = std::clamp(c.v, 0.0f, 1.0f), b = std::clamp(c.b, 0.0f, 1.0f);
  const float max = std::max({r, v, b}), min = std::min({r, v, b});
  const float l = (max + min) / 2;
  const float delta = max - min;
  Hsla h{0, 0, l, std::clamp(c.a, 0.0f, 1.0f)};
  if (delta <= 0) return h;
  h.s = delta / (1 - std::abs(2 * l - 1));
  float teinte;
  if (max == r) {
    teinte = std::fmod((v - b) / delta, 6.0f);
  } else if (max == v) {
    teinte = (b - r) / delta + 2;
  } else {
    teinte = (r - v) / delta + 4;
  }
  if (teinte < 0) teinte += 6;
  h.h = teinte / 6;
  if (h.h >= 1) h.h = 0;
  return h;
}

namespace {

Bounds en_pixels(const cadre::Bornes& b, float e) { return {b.x * e, b.y * e, b.largeur * e, b.hauteur * e}; }
Corners en_pixels(const cadre::Coins& c, float e) {
  return {c.haut_gauche * e, c.haut_droite * e, c.bas_droite * e, c.bas_gauche * e};
}

Background uni(const cadre::Couleur& c) {
  Background fond;
  fond.tag = 0;
  fond.solid = hsla_de(c);
  return fond;
}

// Adds one primitive of `kind` (its index in the kind's array is `indice`)
// to the last batch when it is of the same kind and texture, else opens one.
void lot(Scene& s, PrimitiveKind kind, std::size_t indice, AtlasTextureId texture = {}) {
  const auto i = static_cast<std::uint32_t>(indice);
  if (!s.batches.empty()) {
    auto& dernier = s.batches.back();
    if (dernier.kind == kind && dernier.texture_id == texture && dernier.end == i) {
      dernier.end = i + 1;
      return;
    }
  }
  s.batches.push_back({kind, i, i + 1, texture});
}

std::string cle_de_style(const cadre::StyleDeTexte& s) {
  return fmt::format("{}\x1f{}\x1f{}", s.famille, s.graisse, s.italique ? 1 : 0);
}

}  // namespace

namespace {

Background en_fond(const cadre::Degrade& d) {
  Background fond;
  fond.tag = 1;
  fond.color_space = d.espace == cadre::Degrade::Espace::oklab ? 1 : 0;
  fond.gradient_angle_or_pattern_height = d.angle;
  for (int i = 0; i < 2; ++i) fond.colors[i] = {hsla_de(d.arrets[i].couleur), d.arrets[i].position};
  return fond;
}

}  // namespace

TraducteurDeScene::TraducteurDeScene(std::shared_ptr<RendererTextSystem> texte, std::shared_ptr<SpriteAtlas> atlas)
    : texte_(std::move(texte)), atlas_(std::move(atlas)) {
  // The callback holds the list, not the translator: a drop racing with
  // the translator's end finds the list still there.
  suivi_ = cadre::suivre_les_images_liberees([l = liberees_](std::uint64_t id) {
    std::lock_guard g(l->verrou);
    l->ids.push_back(id);
  });
}

TraducteurDeScene::~TraducteurDeScene() { cadre::ne_plus_suivre(suivi_); }

void TraducteurDeScene::liberer_les_images() {
  std::vector<std::uint64_t> ids;
  {
    std::lock_guard g(liberees_->verrou);
    ids.swap(liberees_->ids);
  }
  if (!atlas_) return;
  for (std::uint64_t id : ids) {
    atlas_->remove_tile(SpriteKey{CleDImage{id, 0, false}});
    atlas_->remove_tile(SpriteKey{CleDImage{id, 0, true}});
  }
}

void TraducteurDeScene::ajouter_image(Scene& s, const cadre::Image& i, float e, std::uint32_t ordre) {
  if (!i.image || !atlas_) return;
  const cadre::ImageDeRendu& image = *i.image;
  const bool masque = image.format() == cadre::FormatDImage::alpha8;
  // The tile holds the picture with its edge pixels repeated once around
  // it, so that filtering at its edges never reads a neighbouring tile.
  auto tuile = atlas_->tile_for_key(SpriteKey{CleDImage{image.id(), 0, masque}}, [&]() -> ResultatDeConstruction {
    const std::uint32_t l = image.largeur(), h = image.hauteur(), n = masque ? 1 : 4;
    const std::uint32_t L = l + 2, H = h + 2;
    PixelsDeTuile pixels;
    pixels.taille = {static_cast<std::int32_t>(L), static_cast<std::int32_t>(H)};
    pixels.possedes.resize(std::size_t{L} * H * n);
    const auto& source = image.octets();
    for (std::uint32_t y = 0; y < H; ++y) {
      const std::uint32_t sy = std::min(std::max(y, 1u) - 1, h - 1);
      for (std::uint32_t x = 0; x < L; ++x) {
        const std::uint32_t sx = std::min(std::max(x, 1u) - 1, l - 1);
        std::memcpy(&pixels.possedes[(std::size_t{y} * L + x) * n], &source[(std::size_t{sy} * l + sx) * n], n);
      }
    }
    return std::optional<PixelsDeTuile>(std::move(pixels));
  });
  if (!tuile || !*tuile) {
    if (!tuile) journal().error("image {} has no atlas tile: {}", image.id(), tuile.error().message);
    return;
  }
  const SpriteTile& t = **tuile;
  AtlasTile a;
  a.texture_id = {t.texture_id.index, static_cast<std::uint32_t>(t.texture_id.kind)};
  a.tile_id = t.tile_id;
  a.bounds = {t.bounds.x + 1, t.bounds.y + 1, t.bounds.largeur - 2, t.bounds.hauteur - 2};
  const Bounds masque_px = en_pixels(i.masque, e);
  if (masque) {
    MonochromeSprite sprite;
    sprite.order = ordre;
    sprite.tile = a;
    sprite.bounds = en_pixels(i.bornes, e);
    sprite.content_mask = masque_px;
    sprite.color = hsla_de(i.couleur.avec_opacite(i.opacite));
    s.monochrome_sprites.push_back(sprite);
    lot(s, PrimitiveKind::monochrome_sprites, s.monochrome_sprites.size() - 1, a.texture_id);
    return;
  }
  PolychromeSprite sprite;
  sprite.order = ordre;
  sprite.tile = a;
  sprite.grayscale = i.niveaux_de_gris ? 1 : 0;
  sprite.opacity = i.opacite;
  sprite.content_mask = masque_px;
  sprite.corner_radii = en_pixels(i.rayons, e);
  if (i.decoupe) {
    const cadre::Bornes vue = i.bornes.intersection(*i.decoupe);
    if (vue.est_vide() || i.bornes.est_vide()) return;
    sprite.bounds = en_pixels(vue, e);
    sprite.source = {(vue.x - i.bornes.x) / i.bornes.largeur, (vue.y - i.bornes.y) / i.bornes.hauteur,
                     vue.largeur / i.bornes.largeur, vue.hauteur / i.bornes.hauteur};
  } else {
    sprite.bounds = en_pixels(i.bornes, e);
  }
  s.polychrome_sprites.push_back(sprite);
  lot(s, PrimitiveKind::polychrome_sprites, s.polychrome_sprites.size() - 1, a.texture_id);
}

void TraducteurDeScene::ajouter_trace(Scene& s, const cadre::Trace& t, float e, std::uint32_t ordre) {
  std::vector<std::vector<PointChemin>> contours;
  float gx = INFINITY, hy = INFINITY, dx = -INFINITY, by = -INFINITY;
  for (const auto& c : t.contours) {
    if (c.size() < 3) continue;
    auto& sortie = contours.emplace_back();
    for (const auto& p : c) {
      sortie.push_back({p.x * e, p.y * e});
      gx = std::min(gx, p.x * e), hy = std::min(hy, p.y * e), dx = std::max(dx, p.x * e), by = std::max(by, p.y * e);
    }
  }
  if (contours.empty()) return;
  // The same outlines frame after frame (a surface's rims) are tessellated
  // once.
  HachageRapide h;
  for (const auto& c : contours) {
    h.ajouter(c.size());
    for (const auto& p : c) h.ajouter((std::uint64_t{std::bit_cast<std::uint32_t>(p.x)} << 32) | std::bit_cast<std::uint32_t>(p.y));
  }
  const std::uint64_t cle = h.valeur();
  const std::vector<PathVertex>* sommets = nullptr;
  for (auto [it, fin] = triangles_.equal_range(cle); it != fin; ++it) {
    if (it->second.contours.size() != contours.size()) continue;
    bool egaux = true;
    for (std::size_t k = 0; k < contours.size() && egaux; ++k) {
      const auto& a = it->second.contours[k];
      const auto& b = contours[k];
      egaux = a.size() == b.size() &&
              std::equal(a.begin(), a.end(), b.begin(), [](const PointChemin& u, const PointChemin& v) {
                return std::bit_cast<std::uint32_t>(u.x) == std::bit_cast<std::uint32_t>(v.x) &&
                       std::bit_cast<std::uint32_t>(u.y) == std::bit_cast<std::uint32_t>(v.y);
              });
    }
    if (egaux) {
      it->second.image = image_;
      sommets = &it->second.sommets;
      break;
    }
  }
  if (!sommets) {
    auto faits = tessellate_path(contours);
    if (!faits) {
      journal().error("path could not be tessellated: {}", faits.error().chaine());
      return;
    }
    sommets = &triangles_.emplace(cle, Triangles{std::move(contours), std::move(*faits), image_})->second.sommets;
  }
  if (sommets->empty()) return;
  Path chemin;
  chemin.order = ordre;
  chemin.bounds = en_pixels(t.bornes, e);
  if (t.bornes.est_vide()) chemin.bounds = {gx, hy, dx - gx, by - hy};
  chemin.content_mask = en_pixels(t.masque, e);
  chemin.color = t.degrade ? en_fond(*t.degrade) : uni(t.couleur);
  chemin.vertices = *sommets;
  s.paths.push_back(std::move(chemin));
  lot(s, PrimitiveKind::paths, s.paths.size() - 1);
}

std::optional<IdDePolice> TraducteurDeScene::police(const cadre::StyleDeTexte& style) {
  auto cle = cle_de_style(style);
  if (auto it = polices_.find(cle); it != polices_.end()) return it->second;
  DescriptionDePolice d;
  d.famille = style.famille;
  d.features = std::make_shared<const std::vector<std::pair<std::string, std::uint32_t>>>();
  d.poids = style.graisse;
  d.style = style.italique ? StyleDePolice::italique : StyleDePolice::normal;
  std::optional<IdDePolice> id;
  if (auto r = texte_->resolve_font(d)) {
    id = *r;
  } else {
    journal().error("no font for the family \"{}\" (weight {}): {}", style.famille, style.graisse, r.error().message);
  }
  polices_.emplace(std::move(cle), id);
  return id;
}

const MiseEnLigne* TraducteurDeScene::ligne(std::string_view texte, IdDePolice police, float taille) {
  std::string cle = fmt::format("{}\x1f{}\x1f", police, taille);
  cle.append(texte);
  auto it = lignes_.find(cle);
  if (it == lignes_.end()) {
    const PorteeDePolice run{texte.size(), police};
    auto mise = texte_->shape_line(texte, taille, std::span(&run, 1));
    if (!mise) {
      journal().error("text shaping failed: {}", mise.error().message);
      return nullptr;
    }
    it = lignes_.emplace(std::move(cle), Mise{std::move(*mise), image_}).first;
  }
  it->second.image = image_;
  return &it->second.ligne;
}

void TraducteurDeScene::ajouter_ligne(Scene& s, const cadre::LigneDeTexte& l, float e, std::uint32_t ordre) {
  if (l.texte.empty() || !atlas_) return;
  const auto id = police(l.style);
  if (!id) return;
  const MiseEnLigne* mise = ligne(l.texte, *id, l.style.taille);
  if (!mise) return;
  // The glyphs sit on the baseline of the line box, the leading shared
  // above and below; the baseline falls on a whole device pixel so every
  // line's glyphs look alike.
  const float demi_interligne = (l.style.hauteur_de_ligne_px() - (mise->ascent + mise->descent)) / 2;
  const float ligne_de_base = std::round((l.y + demi_interligne + mise->ascent) * e);
  const Bounds masque = en_pixels(l.masque, e);
  const Hsla couleur = hsla_de(l.style.couleur);
  for (const RunDeGlyphes& run : mise->runs) {
    for (const GlypheFaconne& g : run.glyphes) {
      const float x = (l.x + g.x) * e;
      float entier = std::floor(x);
      auto quart = static_cast<int>(std::lround((x - entier) * 4));
      if (quart == 4) {
        entier += 1;
        quart = 0;
      }
      GlyphRasterParams p;
      p.font_id = run.police;
      p.glyph_id = g.id;
      p.font_size = l.style.taille;
      p.subpixel_variant = {static_cast<std::uint8_t>(quart), 0};
      p.scale_factor = e;
      p.is_emoji = g.est_emoji;
      auto b = bornes_de_glyphes_.find(p);
      if (b == bornes_de_glyphes_.end()) {
        auto r = texte_->glyph_bounds(p);
        if (!r) {
          journal().error("glyph {} could not be rendered: {}", g.id, r.error().message);
          continue;
        }
        b = bornes_de_glyphes_.emplace(p, *r).first;
      }
      const Bornes<std::int32_t> bornes = b->second;
      if (bornes.largeur <= 0 || bornes.hauteur <= 0) continue;
      auto tuile = atlas_->tile_for_key(SpriteKey{p}, [&]() -> ResultatDeConstruction {
        auto image = texte_->glyph_bitmap(p, bornes);
        if (!image) return std::unexpected(image.error());
        PixelsDeTuile pixels;
        pixels.taille = image->first;
        pixels.possedes = std::move(image->second);
        return std::optional<PixelsDeTuile>(std::move(pixels));
      });
      if (!tuile || !*tuile) {
        if (!tuile) journal().error("glyph {} has no atlas tile: {}", g.id, tuile.error().message);
        continue;
      }
      const SpriteTile& t = **tuile;
      AtlasTile a;
      a.texture_id = {t.texture_id.index, static_cast<std::uint32_t>(t.texture_id.kind)};
      a.tile_id = t.tile_id;
      a.padding = t.padding;
      a.bounds = {t.bounds.x, t.bounds.y, t.bounds.largeur, t.bounds.hauteur};
      const Bounds ou{entier + static_cast<float>(bornes.x),
                      ligne_de_base + std::round(g.y * e) + static_cast<float>(bornes.y),
                      static_cast<float>(bornes.largeur), static_cast<float>(bornes.hauteur)};
      if (g.est_emoji) {
        PolychromeSprite sprite;
        sprite.order = ordre;
        sprite.tile = a;
        sprite.bounds = ou;
        sprite.content_mask = masque;
        sprite.opacity = couleur.a;
        s.polychrome_sprites.push_back(sprite);
        lot(s, PrimitiveKind::polychrome_sprites, s.polychrome_sprites.size() - 1, a.texture_id);
      } else {
        MonochromeSprite sprite;
        sprite.order = ordre;
        sprite.tile = a;
        sprite.bounds = ou;
        sprite.content_mask = masque;
        sprite.color = couleur;
        s.monochrome_sprites.push_back(sprite);
        lot(s, PrimitiveKind::monochrome_sprites, s.monochrome_sprites.size() - 1, a.texture_id);
      }
    }
  }
}

const Scene& TraducteurDeScene::traduire(const cadre::Scene& scene, float e) {
  ++image_;
  Scene& s = scene_;
  s.shadows.clear();
  s.quads.clear();
  s.paths.clear();
  s.underlines.clear();
  s.monochrome_sprites.clear();
  s.subpixel_sprites.clear();
  s.polychrome_sprites.clear();
  s.surfaces.clear();
  s.batches.clear();
  liberer_les_images();
  std::uint32_t ordre = 0;
  for (const cadre::Primitive& p : scene.primitives()) {
    ++ordre;
    if (const auto* q = std::get_if<cadre::Quadrilatere>(&p)) {
      if (q->bornes.intersection(q->masque).est_vide()) continue;
      const bool bordee = !q->couleur_de_bordure.est_transparente() &&
                          (q->bordures.haut > 0 || q->bordures.droite > 0 || q->bordures.bas > 0 ||
                           q->bordures.gauche > 0);
      if (q->fond.est_transparente() && !bordee && !q->degrade) continue;
      Quad quad;
      quad.order = ordre;
      quad.bounds = en_pixels(q->bornes, e);
      quad.content_mask = en_pixels(q->masque, e);
      quad.background = q->degrade ? en_fond(*q->degrade) : uni(q->fond);
      quad.border_color = hsla_de(q->couleur_de_bordure);
      quad.corner_radii = en_pixels(q->rayons, e);
      quad.border_widths = {q->bordures.haut * e, q->bordures.droite * e, q->bordures.bas * e,
                            q->bordures.gauche * e};
      s.quads.push_back(quad);
      lot(s, PrimitiveKind::quads, s.quads.size() - 1);
    } else if (const auto* o = std::get_if<cadre::Ombre>(&p)) {
      if (o->couleur.est_transparente()) continue;
      // A blurred shadow reaches three blur radii beyond its box.
      if (o->bornes.agrandie(3 * o->flou).intersection(o->masque).est_vide()) continue;
      Shadow ombre;
      ombre.order = ordre;
      ombre.blur_radius = o->flou * e;
      ombre.bounds = en_pixels(o->bornes, e);
      ombre.corner_radii = en_pixels(o->rayons, e);
      ombre.content_mask = en_pixels(o->masque, e);
      ombre.color = hsla_de(o->couleur);
      ombre.inset = o->interieure ? 1 : 0;
      ombre.element_bounds = o->interieure ? en_pixels(o->bornes_element, e) : ombre.bounds;
      ombre.element_corner_radii = o->interieure ? en_pixels(o->rayons_element, e) : ombre.corner_radii;
      s.shadows.push_back(ombre);
      lot(s, PrimitiveKind::shadows, s.shadows.size() - 1);
    } else if (const auto* l = std::get_if<cadre::LigneDeTexte>(&p)) {
      if (l->style.couleur.est_transparente() || l->masque.est_vide()) continue;
      ajouter_ligne(s, *l, e, ordre);
    } else if (const auto* i = std::get_if<cadre::Image>(&p)) {
      if (i->masque.est_vide() || i->opacite <= 0) continue;
      ajouter_image(s, *i, e, ordre);
    } else if (const auto* t = std::get_if<cadre::Trace>(&p)) {
      if (t->masque.est_vide()) continue;
      ajouter_trace(s, *t, e, ordre);
    }
  }
  std::erase_if(lignes_, [&](const auto& entree) { return entree.second.image + 1 < image_; });
  std::erase_if(triangles_, [&](const auto& entree) { return entree.second.image + 1 < image_; });
  return s;
}

// ---- line breaking

namespace {

struct FermeUText {
  void operator()(UText* t) const { utext_close(t); }
};

// The advance of each glyph, from the glyph that follows it on the line
// (in visual order, so right-to-left runs count as well).
std::vector<std::pair<std::size_t, float>> avances(const MiseEnLigne& l) {
  std::vector<std::pair<float, std::size_t>> positions;
  for (const auto& r : l.runs)
    for (const auto& g : r.glyphes) positions.push_back({g.x, g.index});
  std::stable_sort(positions.begin(), positions.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::size_t, float>> resultat;
  resultat.reserve(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const float suivant = i + 1 < positions.size() ? positions[i + 1].first : l.largeur;
    resultat.push_back({positions[i].second, suivant - positions[i].first});
  }
  return resultat;
}

bool est_espace(char c) { return c == ' ' || c == '\t'; }

// The boundaries of a break iterator of the kind over a UTF-8 text, 0 and
// the end included. One iterator a kind and a thread: making one costs more
// than breaking a line.
std::vector<std::size_t> limites(std::string_view texte, bool lignes) {
  std::vector<std::size_t> r{0};
  UErrorCode statut = U_ZERO_ERROR;
  std::unique_ptr<UText, FermeUText> ut(
      utext_openUTF8(nullptr, texte.data(), static_cast<std::int64_t>(texte.size()), &statut));
  thread_local std::unique_ptr<icu::BreakIterator> de_lignes, de_graphemes;
  auto& iterateur = lignes ? de_lignes : de_graphemes;
  if (!iterateur && U_SUCCESS(statut)) {
    iterateur.reset(lignes ? icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), statut)
                           : icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), statut));
    if (U_FAILURE(statut)) iterateur.reset();
  }
  if (iterateur && U_SUCCESS(statut)) {
    iterateur->setText(ut.get(), statut);
    for (std::int32_t b = iterateur->next(); b != icu::BreakIterator::DONE && U_SUCCESS(statut); b = iterateur->next())
      r.push_back(static_cast<std::size_t>(b));
  }
  if (r.back() != texte.size()) r.push_back(texte.size());
  return r;
}

}  // namespace

std::vector<std::size_t> coupures_possibles(std::string_view texte) {
  auto r = limites(texte, true);
  if (r.size() > 1) r.erase(r.begin());
  return r;
}

std::vector<cadre::ArretDeCurseur> arrets_de_curseur(TraducteurDeScene& traducteur, std::string_view texte,
                                                     const cadre::StyleDeTexte& style) {
  std::vector<cadre::ArretDeCurseur> arrets;
  const std::vector<std::size_t> graphemes = limites(texte, false);
  const auto police = traducteur.police(style);
  const MiseEnLigne* mise = police && !texte.empty() ? traducteur.ligne(texte, *police, style.taille) : nullptr;
  if (!mise) {
    for (std::size_t g : graphemes) arrets.push_back({g, 0});
    return arrets;
  }
  // The advance of each cluster at its first byte, summed: a cluster's
  // start is where the glyphs before it end.
  std::vector<float> par_octet(texte.size(), 0.0f);
  std::vector<bool> debut_de_grappe(texte.size() + 1, false);
  debut_de_grappe[texte.size()] = true;
  for (const auto& [indice, avance] : avances(*mise))
    if (indice < par_octet.size()) {
      par_octet[indice] += avance;
      debut_de_grappe[indice] = true;
    }
  std::vector<float> cumul(texte.size() + 1, 0.0f);
  for (std::size_t i = 0; i < texte.size(); ++i) cumul[i + 1] = cumul[i] + par_octet[i];
  std::size_t k = 0;  // index into graphemes
  for (std::size_t debut = 0; debut < texte.size();) {
    std::size_t fin = debut + 1;
    while (fin < texte.size() && !debut_de_grappe[fin]) ++fin;
    // The graphemes that start inside [debut, fin) share its advance.
    std::vector<std::size_t> dedans;
    while (k < graphemes.size() && graphemes[k] < fin) {
      if (graphemes[k] >= debut) dedans.push_back(graphemes[k]);
      ++k;
    }
    const float x = cumul[debut], avance = cumul[fin] - cumul[debut];
    for (std::size_t j = 0; j < dedans.size(); ++j)
      arrets.push_back({dedans[j], x + avance * static_cast<float>(j) / static_cast<float>(dedans.size())});
    debut = fin;
  }
  arrets.push_back({texte.size(), cumul[texte.size()]});
  return arrets;
}

std::vector<cadre::Coupure> couper_en_lignes(TraducteurDeScene& traducteur, std::string_view texte,
                                             const cadre::StyleDeTexte& style, std::optional<float> largeur_max) {
  std::vector<cadre::Coupure> lignes;
  const auto police = traducteur.police(style);
  std::size_t debut_paragraphe = 0;
  while (true) {
    std::size_t fin_paragraphe = texte.find('\n', debut_paragraphe);
    if (fin_paragraphe == std::string_view::npos) fin_paragraphe = texte.size();
    const std::string_view paragraphe = texte.substr(debut_paragraphe, fin_paragraphe - debut_paragraphe);
    const MiseEnLigne* mise = nullptr;
    if (police && !paragraphe.empty()) mise = traducteur.ligne(paragraphe, *police, style.taille);
    // The advance of the cluster starting at each byte of the paragraph,
    // summed so a byte range's width is a difference.
    std::vector<float> cumul(paragraphe.size() + 1, 0.0f);
    if (mise) {
      std::vector<float> par_octet(paragraphe.size(), 0.0f);
      for (const auto& [indice, avance] : avances(*mise))
        if (indice < par_octet.size()) par_octet[indice] += avance;
      for (std::size_t i = 0; i < paragraphe.size(); ++i) cumul[i + 1] = cumul[i] + par_octet[i];
    }
    auto largeur = [&](std::size_t a, std::size_t b) {
      while (b > a && est_espace(paragraphe[b - 1])) --b;
      return cumul[b] - cumul[a];
    };
    auto emettre = [&](std::size_t a, std::size_t b) {
      lignes.push_back({debut_paragraphe + a, debut_paragraphe + b, largeur(a, b)});
    };

    if (!largeur_max || paragraphe.empty()) {
      emettre(0, paragraphe.size());
    } else {
      const std::vector<std::size_t> occasions = coupures_possibles(paragraphe);
      // A small tolerance: the width the layout measured comes back as
      // the limit and must give the same lines.
      const float limite = *largeur_max + 0.01f;
      std::size_t debut = 0, dernier = 0, i = 0;
      while (i < occasions.size()) {
        const std::size_t b = occasions[i];
        if (largeur(debut, b) <= limite) {
          dernier = b;
          ++i;
        } else if (dernier > debut) {
          // The line ends at the last opportunity that fitted; this one
          // is tried again on the next line.
          emettre(debut, dernier);
          debut = dernier;
        } else {
          // One word wider than the room: it overflows on a line of its own.
          emettre(debut, b);
          debut = dernier = b;
          ++i;
        }
      }
      if (debut < paragraphe.size()) emettre(debut, paragraphe.size());
    }
    if (fin_paragraphe >= texte.size()) break;
    debut_paragraphe = fin_paragraphe + 1;
  }
  return lignes;
}

// ---- fonts from memory

std::expected<void, cadriciel::plateforme::Erreur> PolicesDuRendu::enregistrer_polices(
    std::span<const std::span<const std::uint8_t>> fichiers) {
  std::vector<FichierDePolice> lot;
  for (const auto& f : fichiers) lot.push_back(FichierDePolice::statique(f));
  const auto faces = texte_->register_fonts(std::move(lot));
  for (std::size_t i = 0; i < faces.size(); ++i) {
    if (faces[i] == 0)
      return std::unexpected(cadriciel::plateforme::Erreur{fmt::format("le fichier de police n° {} n'a aucune face", i + 1)});
  }
  return {};
}

// ---- the window's renderer

std::expected<std::unique_ptr<RenduDuCadre>, ErreurRendu> RenduDuCadre::pour_fenetre(
    cadriciel::plateforme::Fenetre& fenetre, std::shared_ptr<RendererTextSystem> texte,
    OptionsDuRenduDuCadre options) {
  const auto poignees = fenetre.poignees();
  const auto* x11 = std::get_if<cadriciel::plateforme::PoigneesX11>(&poignees);
  const auto* wayland = std::get_if<cadriciel::plateforme::PoigneesWayland>(&poignees);
  if (!x11 && !wayland) return std::unexpected(ErreurRendu{"la fenêtre n'a pas de surface où dessiner", {}});
  if (!texte) return std::unexpected(ErreurRendu{"aucun système de texte", {}});
  if (!options.contexte) options.contexte = std::make_shared<std::optional<std::shared_ptr<GpuContext>>>();
  const auto taille = fenetre.taille();
  const double echelle = fenetre.echelle();
  SurfaceRequest requete;
  requete.width = static_cast<std::uint32_t>(std::max(1.0, std::round(taille.largeur * echelle)));
  requete.height = static_cast<std::uint32_t>(std::max(1.0, std::round(taille.hauteur * echelle)));
  requete.transparent = options.transparent;
  if (!options.creer_instance) {
    options.creer_instance = []() -> std::expected<std::shared_ptr<gpu::Instance>, ErreurRendu> {
      auto i = gpu::creer_instance_vulkan({});
      if (!i) return std::unexpected(ErreurRendu{i.error().texte, {}});
      return *i;
    };
  }
  gpu::PoigneeFenetre poignee;
  std::expected<std::unique_ptr<GpuRenderer>, ErreurRendu> renderer;
  if (x11) {
    const gpu::PoigneeXcb xcb{x11->connexion, x11->fenetre, x11->visuel, x11->ecran};
    poignee = xcb;
    renderer = renderer_for_x11_window(options.contexte, xcb, requete, std::nullopt, options.creer_instance);
  } else {
    const gpu::PoigneeWayland surface{wayland->affichage, wayland->surface};
    poignee = surface;
    renderer = renderer_for_wayland_window(options.contexte, surface, requete, std::nullopt, options.creer_instance);
  }
  if (!renderer) return std::unexpected(renderer.error());
  return std::unique_ptr<RenduDuCadre>(
      new RenduDuCadre(fenetre, std::move(*renderer), std::move(texte), std::move(options), poignee));
}

RenduDuCadre::RenduDuCadre(cadriciel::plateforme::Fenetre& fenetre, std::unique_ptr<GpuRenderer> renderer,
                           std::shared_ptr<RendererTextSystem> texte, OptionsDuRenduDuCadre options,
                           gpu::PoigneeFenetre poignee)
    : fenetre_(fenetre),
      poignee_(poignee),
      renderer_(std::move(renderer)),
      traducteur_(std::move(texte), renderer_->atlas()),
      options_(std::move(options)) {}

RenduDuCadre::~RenduDuCadre() {
  // The frames in flight finish before the surface goes, and the surface
  // before its window.
  if (renderer_ && renderer_->resources() && renderer_->resources()->device) {
    if (auto r = renderer_->resources()->device->attendre(); !r)
      journal().warn("Failed to poll device before dropping the window's renderer: {}", r.error().texte);
  }
  renderer_.reset();
}

void RenduDuCadre::dessiner(const cadre::Scene& scene, float largeur, float hauteur, float echelle) {
  if (renderer_->device_lost()) {
    RecoveryEnvironment environnement;
    environnement.create_instance = options_.creer_instance;
    if (auto r = renderer_->recover(poignee_, environnement); !r) {
      journal().error("GPU recovery failed: {}", r.error().chaine());
      fenetre_.demander_image();
      return;
    }
    traducteur_.fixer_atlas(renderer_->atlas());
  }
  const auto l = static_cast<std::uint32_t>(std::max(1.0f, std::round(largeur * echelle)));
  const auto h = static_cast<std::uint32_t>(std::max(1.0f, std::round(hauteur * echelle)));
  renderer_->resize(l, h);
  renderer_->draw(traducteur_.traduire(scene, echelle));
  if (renderer_->take_needs_another_frame() || renderer_->device_lost()) fenetre_.demander_image();
}

std::vector<cadre::Coupure> RenduDuCadre::couper(std::string_view texte, const cadre::StyleDeTexte& style,
                                                 std::optional<float> largeur_max) {
  return couper_en_lignes(traducteur_, texte, style, largeur_max);
}

std::vector<cadre::ArretDeCurseur> RenduDuCadre::arrets_de_curseur(std::string_view texte,
                                                                   const cadre::StyleDeTexte& style) {
  return rendu_gpu::arrets_de_curseur(traducteur_, texte, style);
}

std::vector<std::size_t> RenduDuCadre::coupures_possibles(std::string_view texte) {
  return rendu_gpu::coupures_possibles(texte);
}

}  // namespace orvath::kit::rendu_gpu
