#include "kit/correctifs/rendu_gpu/texte/systeme_de_polices.hpp"

#include <hb.h>
#include <unicode/ubidi.h>

#include <algorithm>
#include <map>

#include "kit/correctifs/rendu_gpu/texte/pick_best_face.hpp"
#include "donnees/utf8.hpp"

namespace orvath::kit::rendu_gpu {

char32_t decoder_utf8(std::string_view t, std::size_t i, std::size_t& longueur) {
  const auto sequence = donnees::examiner_utf8(t, i);
  longueur = sequence.valide ? sequence.longueur : 1;
  return sequence.scalaire;
}

namespace {

// A character that can open a right-to-left run (strong RTL letters and the
// explicit RTL marks, embeddings, overrides and isolates).
bool peut_etre_de_droite_a_gauche(char32_t c) {
  return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
         (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x202B ||
         c == 0x202E || c == 0x2067;
}

std::string cle_de_correspondance(const std::string& famille, const AttributsDeMiseEnForme& a) {
  std::string cle = famille;
  cle.push_back('\0');
  cle.push_back(static_cast<char>(a.poids >> 8));
  cle.push_back(static_cast<char>(a.poids & 0xFF));
  cle.push_back(static_cast<char>(a.style));
  cle.push_back(static_cast<char>(a.etirement));
  return cle;
}

bool a_la_famille(const FaceDeBase& f, const std::string& famille) {
  return std::find(f.familles.begin(), f.familles.end(), famille) != f.familles.end();
}

// A glyph as shaped, before its position along the line is known.
struct GlypheBrut {
  std::uint32_t glyphe;
  float avance;
  float dx;
  float dy;
  std::size_t debut;
  IdDeFace face;
};

}  // namespace

struct SystemeDePolices::Interne {
  hb_buffer_t* tampon = nullptr;
  UBiDi* bidi = nullptr;
  hb_language_t langue = nullptr;
  std::u16string utf16;
  std::vector<std::size_t> octet_de_u16;
  std::vector<hb_feature_t> features;
};

std::expected<std::unique_ptr<SystemeDePolices>, ErreurTexte> SystemeDePolices::creer(bool polices_installees,
                                                                                    std::string locale) {
  std::unique_ptr<SystemeDePolices> s(new SystemeDePolices());
  auto bibliotheque = creer_bibliotheque_freetype();
  if (!bibliotheque) return std::unexpected(bibliotheque.error());
  s->bibliotheque_ = std::move(*bibliotheque);
  if (polices_installees) s->base_.charger_polices_installees();
  s->interne_ = std::make_unique<Interne>();
  s->interne_->tampon = hb_buffer_create();
  s->interne_->bidi = ubidi_open();
  s->interne_->langue = locale.empty() ? hb_language_get_default()
                                       : hb_language_from_string(locale.c_str(), static_cast<int>(locale.size()));
  return s;
}

SystemeDePolices::~SystemeDePolices() {
  if (interne_) {
    hb_buffer_destroy(interne_->tampon);
    ubidi_close(interne_->bidi);
  }
}

std::expected<std::shared_ptr<PoliceOuverte>, ErreurTexte> SystemeDePolices::ouvrir(IdDeFace id, std::uint16_t) {
  if (auto it = ouvertes_.find(id); it != ouvertes_.end()) return it->second;
  const FaceDeBase* face = base_.face(id);
  if (face == nullptr) return std::unexpected(ErreurTexte{"face absente de la base de polices"});
  auto octets = base_.octets_de(id);
  if (!octets) return std::unexpected(octets.error());
  auto police = PoliceOuverte::ouvrir(bibliotheque_, *base_.face(id), *octets);
  if (!police) return std::unexpected(police.error());
  ouvertes_.emplace(id, *police);
  return *police;
}

const std::vector<IdDeFace>& SystemeDePolices::correspondances(const AttributsDeMiseEnForme& a) {
  const std::string& famille = a.famille.empty() ? base_.famille_par_defaut() : a.famille;
  std::string cle = cle_de_correspondance(famille, a);
  if (auto it = correspondances_.find(cle); it != correspondances_.end()) return it->second;

  const auto meilleure = [&](const std::vector<IdDeFace>& ids) -> std::optional<IdDeFace> {
    std::vector<StyleDeFace> styles;
    for (IdDeFace id : ids) {
      const FaceDeBase& f = base_.faces()[id];
      styles.push_back({static_cast<float>(f.poids), etirement_en_fraction(f.etirement), f.style});
    }
    auto choix = pick_best_face(styles, etirement_en_fraction(a.etirement), a.style, a.poids);
    if (!choix) return std::nullopt;
    return ids[*choix];
  };

  std::vector<IdDeFace> liste;
  std::vector<IdDeFace> de_la_famille;
  // Other families in database order, each with its faces.
  std::vector<std::string> ordre;
  std::map<std::string, std::vector<IdDeFace>> autres;
  for (const FaceDeBase& f : base_.faces()) {
    if (f.familles.empty()) continue;
    if (a_la_famille(f, famille)) {
      de_la_famille.push_back(f.id);
      continue;
    }
    auto [it, nouveau] = autres.try_emplace(f.familles.front());
    if (nouveau) ordre.push_back(f.familles.front());
    it->second.push_back(f.id);
  }
  if (auto choix = meilleure(de_la_famille)) liste.push_back(*choix);
  for (const std::string& nom : ordre) {
    if (auto choix = meilleure(autres[nom])) liste.push_back(*choix);
  }
  return correspondances_.emplace(std::move(cle), std::move(liste)).first->second;
}

LigneDisposee SystemeDePolices::disposer(std::string_view texte, const AttributsDeMiseEnForme& defaut,
                                        std::span<const PorteeDAttributs> portees, float taille) {
  LigneDisposee ligne;
  if (texte.empty()) return ligne;
  Interne& in = *interne_;

  // Visual runs: [debut, fin) in bytes with their direction, in visual order.
  struct Passe {
    std::size_t debut, fin;
    bool droite_a_gauche;
  };
  std::vector<Passe> passes;
  bool bidi_utile = false;
  for (std::size_t i = 0; i < texte.size();) {
    if (static_cast<unsigned char>(texte[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t l = 0;
    if (peut_etre_de_droite_a_gauche(decoder_utf8(texte, i, l))) {
      bidi_utile = true;
      break;
    }
    i += l;
  }
  if (!bidi_utile) {
    passes.push_back({0, texte.size(), false});
  } else {
    in.utf16.clear();
    in.octet_de_u16.clear();
    for (std::size_t i = 0; i < texte.size();) {
      std::size_t l = 0;
      const char32_t c = decoder_utf8(texte, i, l);
      if (c >= 0x10000) {
        in.utf16.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
        in.utf16.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        in.octet_de_u16.push_back(i);
        in.octet_de_u16.push_back(i);
      } else {
        in.utf16.push_back(static_cast<char16_t>(c));
        in.octet_de_u16.push_back(i);
      }
      i += l;
    }
    in.octet_de_u16.push_back(texte.size());
    UErrorCode erreur = U_ZERO_ERROR;
    ubidi_setPara(in.bidi, in.utf16.data(), static_cast<int32_t>(in.utf16.size()), UBIDI_DEFAULT_LTR, nullptr,
                  &erreur);
    int32_t n = U_SUCCESS(erreur) ? ubidi_countRuns(in.bidi, &erreur) : 0;
    if (U_FAILURE(erreur)) {
      passes.push_back({0, texte.size(), false});
    } else {
      for (int32_t k = 0; k < n; ++k) {
        int32_t debut = 0, longueur = 0;
        const UBiDiDirection d = ubidi_getVisualRun(in.bidi, k, &debut, &longueur);
        passes.push_back({in.octet_de_u16[static_cast<std::size_t>(debut)],
                          in.octet_de_u16[static_cast<std::size_t>(debut + longueur)], d == UBIDI_RTL});
      }
    }
  }

  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  const auto attributs_a = [&](std::size_t position) -> const AttributsDeMiseEnForme& {
    for (const auto& p : portees) {
      if (position >= p.debut && position < p.fin) return p.attributs;
    }
    return defaut;
  };
  const auto limite_de_portee = [&](std::size_t position) {
    // The next range boundary after `position`.
    std::size_t limite = texte.size();
    for (const auto& p : portees) {
      if (p.debut > position) limite = std::min(limite, p.debut);
      if (p.fin > position) limite = std::min(limite, p.fin);
    }
    return limite;
  };

  // Shapes [debut, fin) with the face at rang `rang` of the matches, then
  // gives the clusters it could not draw to the next matching face that has
  // their first character.
  const auto faconner = [&](auto& soi, std::size_t debut, std::size_t fin, bool rtl, hb_script_t script,
                            const AttributsDeMiseEnForme& attributs, const std::vector<IdDeFace>& corr,
                            std::size_t rang, std::vector<GlypheBrut>& sortie) -> void {
    std::shared_ptr<PoliceOuverte> police;
    while (rang < corr.size()) {
      auto ouverte = ouvrir(corr[rang], attributs.poids);
      if (ouverte) {
        police = *ouverte;
        break;
      }
      ++rang;
    }
    if (!police) return;
    hb_buffer_t* b = in.tampon;
    hb_buffer_clear_contents(b);
    hb_buffer_add_utf8(b, texte.data(), static_cast<int>(texte.size()), static_cast<unsigned>(debut),
                       static_cast<int>(fin - debut));
    hb_buffer_set_direction(b, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(b, script);
    hb_buffer_set_language(b, in.langue);
    in.features.clear();
    for (const auto& f : attributs.features) {
      in.features.push_back({HB_TAG(f.tag[0], f.tag[1], f.tag[2], f.tag[3]), f.valeur, HB_FEATURE_GLOBAL_START,
                             HB_FEATURE_GLOBAL_END});
    }
    // OpenType shaping only (and HarfBuzz's fallback): the system's HarfBuzz
    // also offers Graphite, whose face setup on a malformed font keeps the
    // tables it read (a leak on every such font, found by fuzzing), for
    // fonts that the program never needs it for.
    static const char* const facons[] = {"ot", "fallback", nullptr};
    hb_shape_full(police->police_harfbuzz(), b, in.features.data(), static_cast<unsigned>(in.features.size()),
                  facons);
    unsigned n = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(b, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(b, &n);
    const float echelle = taille / static_cast<float>(police->metriques().unites_par_em);
    std::vector<GlypheBrut> glyphes;
    glyphes.reserve(n);
    std::vector<std::size_t> manquants;
    for (unsigned k = 0; k < n; ++k) {
      glyphes.push_back({infos[k].codepoint, static_cast<float>(pos[k].x_advance) * echelle,
                         static_cast<float>(pos[k].x_offset) * echelle, static_cast<float>(pos[k].y_offset) * echelle,
                         infos[k].cluster, police->id_de_face()});
      if (infos[k].codepoint == 0) manquants.push_back(infos[k].cluster);
    }
    if (!manquants.empty() && rang + 1 < corr.size()) {
      std::vector<std::size_t> grappes;
      for (const auto& g : glyphes) grappes.push_back(g.debut);
      std::sort(grappes.begin(), grappes.end());
      grappes.erase(std::unique(grappes.begin(), grappes.end()), grappes.end());
      std::sort(manquants.begin(), manquants.end());
      manquants.erase(std::unique(manquants.begin(), manquants.end()), manquants.end());
      // Ranges of consecutive missing clusters, in text order.
      std::vector<std::pair<std::size_t, std::size_t>> plages;
      for (std::size_t k = 0; k < grappes.size(); ++k) {
        if (!std::binary_search(manquants.begin(), manquants.end(), grappes[k])) continue;
        const std::size_t fin_grappe = k + 1 < grappes.size() ? grappes[k + 1] : fin;
        if (!plages.empty() && plages.back().second == grappes[k]) plages.back().second = fin_grappe;
        else plages.emplace_back(grappes[k], fin_grappe);
      }
      for (const auto& [s, e] : plages) {
        std::size_t l = 0;
        const char32_t premier = decoder_utf8(texte, s, l);
        // Control characters have no glyph in any face.
        if (premier < 0x20 || (premier >= 0x7F && premier < 0xA0)) continue;
        std::size_t suivant = rang + 1;
        for (; suivant < corr.size(); ++suivant) {
          auto autre = ouvrir(corr[suivant], attributs.poids);
          if (autre && (*autre)->glyphe_du_caractere(premier)) break;
        }
        if (suivant >= corr.size()) continue;
        std::vector<GlypheBrut> remplacement;
        soi(soi, s, e, rtl, script, attributs, corr, suivant, remplacement);
        if (remplacement.empty()) continue;
        // The glyphs of a range sit together in visual order.
        auto premier_du_range = std::find_if(glyphes.begin(), glyphes.end(),
                                             [&](const GlypheBrut& g) { return g.debut >= s && g.debut < e; });
        auto apres = std::find_if(premier_du_range, glyphes.end(),
                                  [&](const GlypheBrut& g) { return g.debut < s || g.debut >= e; });
        const auto place = glyphes.erase(premier_du_range, apres);
        glyphes.insert(place, remplacement.begin(), remplacement.end());
      }
    }
    sortie.insert(sortie.end(), glyphes.begin(), glyphes.end());
  };

  float plume = 0;
  std::vector<GlypheBrut> glyphes_de_passe;
  for (const Passe& passe : passes) {
    // Items of the run: same attributes, same script.
    struct Element {
      std::size_t debut, fin;
      hb_script_t script;
    };
    std::vector<Element> elements;
    std::size_t i = passe.debut;
    while (i < passe.fin) {
      const std::size_t limite = std::min(passe.fin, limite_de_portee(i));
      hb_script_t script = HB_SCRIPT_COMMON;
      std::size_t debut = i;
      while (i < limite) {
        std::size_t l = 0;
        const char32_t c = decoder_utf8(texte, i, l);
        const hb_script_t s = hb_unicode_script(unicode, c);
        const bool neutre = s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
        if (!neutre) {
          if (script == HB_SCRIPT_COMMON) {
            script = s;
          } else if (s != script) {
            elements.push_back({debut, i, script});
            debut = i;
            script = s;
          }
        }
        i += l;
      }
      elements.push_back({debut, limite, script});
    }
    if (passe.droite_a_gauche) std::reverse(elements.begin(), elements.end());
    for (const Element& e : elements) {
      const AttributsDeMiseEnForme& attributs = attributs_a(e.debut);
      const std::vector<IdDeFace>& corr = correspondances(attributs);
      glyphes_de_passe.clear();
      faconner(faconner, e.debut, e.fin, passe.droite_a_gauche,
               e.script == HB_SCRIPT_COMMON ? HB_SCRIPT_LATIN : e.script, attributs, corr, 0, glyphes_de_passe);
      // Cluster ends: the next cluster start in text order within the item.
      std::vector<std::size_t> debuts;
      debuts.reserve(glyphes_de_passe.size());
      for (const auto& g : glyphes_de_passe) debuts.push_back(g.debut);
      std::sort(debuts.begin(), debuts.end());
      debuts.erase(std::unique(debuts.begin(), debuts.end()), debuts.end());
      for (const auto& g : glyphes_de_passe) {
        const auto suivant = std::upper_bound(debuts.begin(), debuts.end(), g.debut);
        GlypheDisposee d;
        d.glyphe = g.glyphe;
        d.x = plume + g.dx;
        d.y = g.dy == 0 ? 0.0f : -g.dy;
        d.debut = g.debut;
        d.fin = suivant == debuts.end() ? e.fin : *suivant;
        d.face = g.face;
        d.metadonnee = attributs.metadonnee;
        ligne.glyphes.push_back(d);
        plume += g.avance;
        if (auto ouverte = ouvertes_.find(g.face); ouverte != ouvertes_.end()) {
          const MetriquesDeFace& m = ouverte->second->metriques();
          const float echelle = taille / static_cast<float>(m.unites_par_em);
          ligne.ascent = std::max(ligne.ascent, m.ascent * echelle);
          ligne.descent = std::max(ligne.descent, m.descent * echelle);
        }
      }
    }
  }
  ligne.largeur = plume;
  return ligne;
}

}  // namespace orvath::kit::rendu_gpu
