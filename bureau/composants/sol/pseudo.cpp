#include "bureau/composants/sol/pseudo.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "bureau/composants/personnes.hpp"
#include "bureau/composants/pigments.hpp"
#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "cadriciel/cadre/elements/texte_riche.hpp"

namespace orvath::composants {

namespace cadre = cadriciel::cadre;
using cadre::Dimension;
using cadre::Style;

PoliceAffichee police_affichee(PoliceDePseudo p) {
  switch (p) {
    case PoliceDePseudo::Plex: return {"IBM Plex Sans", 600, 12, 1, 0};
    case PoliceDePseudo::PlexMono: return {"IBM Plex Mono", 500, 12, 1, 0};
    case PoliceDePseudo::Serif: return {"Fraunces", 600, 12, 1, 0};
    case PoliceDePseudo::Ronde: return {"Nunito", 800, 12, 1, 0};
    case PoliceDePseudo::Manuscrite: return {"Caveat", 700, 15.6f, 1.3f, 0};
    case PoliceDePseudo::Pixel: return {"Silkscreen", 400, 11, 0.85f, 11};
    case PoliceDePseudo::Etroite: return {"Barlow Condensed", 600, 13.8f, 1.15f, 0};
    case PoliceDePseudo::Grasse: break;
  }
  return {"Archivo Black", 400, 12, 1, 0};
}

std::vector<CoucheDEffet> couches_de(EffetDePseudo effet, std::uint32_t c0, std::uint32_t c1) {
  switch (effet) {
    case EffetDePseudo::Aucun: return {};
    case EffetDePseudo::Reflet: return {{c1, 0.45f, 4, 0, 1}};
    case EffetDePseudo::Lueur: return {{c1, 1.0f, 3, 0, 0}, {c1, 0.7f, 11, 0, 0}};
    case EffetDePseudo::Contour: break;
  }
  return {{c1, 1.0f, 0, 2, 2}, {c0, 0.6f, 6, 0, 0}, {c1, 0.4f, 14, 0, 0}};
}

std::vector<Echantillon> echantillons_de_flou(float opacite, float flou) {
  if (flou < 0.5f) return {{0, 0, opacite}};
  const float alpha = static_cast<float>(
      1 - std::pow(1 - std::min(0.99, std::max(0.0, 0.7 * static_cast<double>(opacite))), 0.04));
  std::vector<Echantillon> e{{0, 0, alpha}};
  for (float f : {0.33f, 0.66f, 1.0f}) {
    for (int j = 0; j < 8; ++j) {
      const double angle = 2 * std::numbers::pi * (j + 4 * static_cast<double>(f)) / 8;
      e.push_back({static_cast<float>(std::cos(angle)) * f * flou, static_cast<float>(std::sin(angle)) * f * flou, alpha});
    }
  }
  return e;
}

namespace {

std::uint32_t melange_rgb(std::uint32_t a, std::uint32_t b, double t) {
  std::uint32_t r = 0;
  for (int d = 16; d >= 0; d -= 8) {
    const double ca = ((a >> d) & 0xFF) / 255.0, cb = ((b >> d) & 0xFF) / 255.0;
    const double c = std::clamp(ca + (cb - ca) * t, 0.0, 1.0);
    r |= static_cast<std::uint32_t>(std::lround(c * 255)) << d;
  }
  return r;
}

std::vector<std::string> caracteres(std::string_view texte) {
  std::vector<std::string> sortie;
  std::int32_t i = 0;
  const auto n = static_cast<std::int32_t>(texte.size());
  while (i < n) {
    const std::int32_t debut = i;
    UChar32 c;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(texte.data()), i, n, c);
    sortie.emplace_back(texte.substr(static_cast<std::size_t>(debut), static_cast<std::size_t>(i - debut)));
  }
  return sortie;
}

// The family name the carried file declares, where it differs from the
// style's: the Latin subsets of Nunito and Barlow Condensed name their
// families by their instance.
std::string_view famille_du_fichier(std::string_view famille) {
  if (famille == "Nunito") return "Nunito ExtraLight";
  if (famille == "Barlow Condensed") return "Barlow Condensed SemiBold";
  return famille;
}

cadre::RaffinementDeTexte raffinement(const PoliceAffichee& p, float taille) {
  cadre::RaffinementDeTexte r;
  r.famille = std::string(famille_du_fichier(p.famille));
  r.graisse = p.graisse;
  r.taille = Dimension::px(taille);
  r.hauteur_de_ligne = 1.3f;
  return r;
}

// A copy of the text in one colour, absolutely placed at an offset.
cadre::ElementBoite copie(const std::string& texte, const cadre::RaffinementDeTexte& r, cadre::Couleur couleur,
                          float x, float y) {
  auto d = cadre::div();
  d->style([&](Style& s) {
    s.positionnement = cadre::Positionnement::absolu;
    s.encarts.gauche = Dimension::px(x);
    s.encarts.haut = Dimension::px(y);
    s.texte = r;
    s.texte.couleur = couleur;
  });
  auto t = cadre::texte(texte);
  t->une_ligne();
  d->enfant(std::move(t));
  return d;
}

double secondes_depuis(cadre::ContexteDeFenetre& cx, const std::string& id) {
  auto debut = cx.etat<std::optional<cadriciel::plateforme::Instant>>(id);
  if (!*debut) *debut = cx.instant();
  cx.demander_image();
  return std::chrono::duration<double>(cx.instant() - **debut).count();
}

cadre::ElementBoite ligne(const std::string& id, std::string texte, const PoliceAffichee& police, float taille,
                          std::uint32_t c0, std::uint32_t c1, EffetDePseudo effet, bool animations) {
  return cadre::composant([=](cadre::ContexteDeFenetre& cx) -> cadre::ElementBoite {
    const cadre::RaffinementDeTexte r = raffinement(police, taille);
    auto conteneur = cadre::div();
    conteneur->style([&](Style& s) {
      s.positionnement = cadre::Positionnement::relatif;
      s.texte = r;
      s.debordement = cadre::Debordement::visible;
    });
    // The layer copies, bottom layer first, under the main text.
    auto couches = cadre::div();
    couches->style([](Style& s) {
      s.positionnement = cadre::Positionnement::absolu;
      s.encarts = {Dimension::px(0), Dimension::px(0), Dimension::px(0), Dimension::px(0)};
    });
    if (!texte.empty()) {
      for (const CoucheDEffet& c : couches_de(effet, c0, c1)) {
        const cadre::Hsla h = hsla_de(c.couleur);
        for (const Echantillon& e : echantillons_de_flou(c.opacite, c.flou))
          couches->enfant(copie(texte, r, h.avec_alpha(e.alpha).en_rgb(), c.x + e.x, c.y + e.y));
      }
    }
    if (effet == EffetDePseudo::Lueur && animations) {
      const double s = secondes_depuis(cx, id + "-lueur");
      const float t = static_cast<float>(std::fmod(s, 3.0) / 3.0);
      const float o = 0.7f + 0.3f * (0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * t));
      couches->style([o](Style& st) { st.opacite = o; });
    }
    conteneur->enfant(std::move(couches));
    double temps = 0;
    const bool balaye = effet == EffetDePseudo::Reflet && animations;
    if (balaye) temps = secondes_depuis(cx, id + "-reflet");
    std::vector<cadre::Portee> portees;
    for (auto& [car, couleur] : teintes_du_pseudo(texte, c0, c1, effet, std::fmod(temps, 4.0), balaye)) {
      cadre::Portee p{car};
      p.style.couleur = hsla_de(couleur).en_rgb();
      portees.push_back(std::move(p));
    }
    auto principal = cadre::texte_riche(std::move(portees));
    principal->une_ligne();
    conteneur->enfant(std::move(principal));
    return conteneur;
  });
}

}  // namespace

std::vector<std::pair<std::string, std::uint32_t>> teintes_du_pseudo(std::string_view texte, std::uint32_t c0,
                                                                     std::uint32_t c1, EffetDePseudo mode,
                                                                     double temps, bool anime) {
  const auto cars = caracteres(texte);
  const double n = static_cast<double>(cars.size());
  double m = 0;
  if (mode == EffetDePseudo::Reflet && anime) {
    double p = std::fmod(temps, 4.0);
    if (p < 0) p += 4.0;
    const double u = std::clamp((p * 0.25 - 0.3) / 0.4, 0.0, 1.0);
    const double e = u < 0.5 ? 2 * u * u : 1 - (2 - 2 * u) * (2 - 2 * u) / 2;
    m = 2 * e - 2;
  }
  std::vector<std::pair<std::string, std::uint32_t>> sortie;
  for (std::size_t i = 0; i < cars.size(); ++i) {
    const double x = (static_cast<double>(i) + 0.5) / n;
    std::uint32_t c = c0;
    if (mode == EffetDePseudo::Contour) {
      c = c0;
    } else if (mode == EffetDePseudo::Reflet) {
      const double pos = std::clamp((x - m) / 3, 0.0, 1.0);
      const double positions[5] = {0, 0.4, 0.5, 0.6, 1};
      const std::uint32_t couleurs[5] = {c0, c1, 0xFFFFFF, c1, c0};
      int k = 0;
      while (k < 3 && pos > positions[k + 1]) ++k;
      const double t = (pos - positions[k]) / (positions[k + 1] - positions[k]);
      c = melange_rgb(couleurs[k], couleurs[k + 1], t);
    } else {
      c = melange_rgb(c0, c1, x);
    }
    sortie.emplace_back(cars[i], c);
  }
  return sortie;
}

std::pair<std::uint32_t, std::uint32_t> couleurs_du_pseudo(const std::vector<std::uint32_t>& couleurs,
                                                           std::uint32_t defaut, std::uint32_t reference) {
  const bool utilisables = !couleurs.empty() && std::all_of(couleurs.begin(), couleurs.end(), [&](std::uint32_t c) {
    return contraste(c, reference) >= 3.0;
  });
  if (!utilisables) return {defaut, defaut};
  return {couleurs[0], couleurs.size() > 1 ? couleurs[1] : couleurs[0]};
}

cadre::ElementBoite ligne_de_pseudo_stylee(const std::string& id, std::string texte,
                                           const std::optional<PseudoStyle>& style, float taille, float echelle,
                                           std::uint32_t couleur_du_texte, std::uint32_t reference, bool effets,
                                           bool animations, cadre::Application&) {
  if (!style) {
    const PoliceAffichee plex{"IBM Plex Sans", 500, 12, 1, 0};
    return ligne(id, std::move(texte), plex, 12 * echelle * taille / 12, couleur_du_texte, couleur_du_texte,
                 EffetDePseudo::Aucun, false);
  }
  const PoliceAffichee p = police_affichee(style->police);
  const auto [c0, c1] = couleurs_du_pseudo(style->couleurs, couleur_du_texte, reference);
  const EffetDePseudo effet = effets ? style->effet : EffetDePseudo::Aucun;
  return ligne(id, std::move(texte), p, p.taille * echelle * taille / 12, c0, c1, effet, animations);
}

cadre::ElementBoite pseudo_stylise(const std::string& id, std::string texte, const PseudoStyle& style, float taille,
                                   float echelle, std::uint32_t couleur_repli, std::uint32_t fond, bool effets,
                                   bool animations, cadre::Application&) {
  const PoliceAffichee p = police_affichee(style.police);
  const float t = std::max(taille * p.facteur, p.minimum) * echelle;
  const auto [c0, c1] = couleurs_du_pseudo(style.couleurs, couleur_repli, fond);
  const EffetDePseudo effet = effets ? style.effet : EffetDePseudo::Aucun;
  return ligne(id, std::move(texte), p, t, c0, c1, effet, animations);
}

cadre::ElementBoite pseudo_stylise(const std::string& id, std::string texte, std::uint32_t couleur,
                                   std::uint8_t index_de_style, std::uint32_t seconde, std::uint16_t graisse,
                                   bool animations, cadre::Application&) {
  const auto police = static_cast<PoliceDePseudo>(index_de_style < 8 ? index_de_style : 0);
  PoliceAffichee p = police_affichee(police);
  if (police == PoliceDePseudo::Plex) p.graisse = graisse;
  return ligne(id, std::move(texte), p, p.taille, couleur, seconde, EffetDePseudo::Aucun, animations);
}

}  // namespace orvath::composants

#include "cadriciel/cadre/scene/rendu.hpp"
#include "embarques/polices_des_pseudos.hpp"

namespace orvath::composants {

std::span<const std::span<const std::uint8_t>> polices_des_pseudos() {
  static const auto polices = [] {
    std::vector<std::span<const std::uint8_t>> p;
    for (const auto& f : embarques::polices_des_pseudos()) p.push_back(f.octets);
    return p;
  }();
  return polices;
}

std::expected<void, std::string> enregistrer_les_polices_des_pseudos(cadre::Application& app) {
  auto* registre = app.registre_de_polices();
  if (registre == nullptr) return {};
  if (auto r = registre->enregistrer_polices(polices_des_pseudos()); !r)
    return std::unexpected("Les polices des pseudos n'ont pas pu être chargées : " + r.error().message);
  return {};
}

}  // namespace orvath::composants
