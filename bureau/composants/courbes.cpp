#include "bureau/composants/courbes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cadriciel/cadre/elements/animation.hpp"

namespace orvath::composants::courbes {

namespace {

float borne(float x) { return std::clamp(x, 0.0f, 1.0f); }
// A NaN counts as not zero.
bool non_nul(float v) { return !(v == 0.0f); }

}  // namespace

Image entree_animee(const Apparition& a, std::size_t index, float p) {
  const float t = index >= a.premier_actif ? p : 0.0f;
  Image i;
  if (a.sans_mouvement) {
    i.opacite = borne(t);
    return i;
  }
  if (a.fondu) i.opacite = borne(1.5f * t);
  if (non_nul(a.dx) || non_nul(a.dy)) {
    i.gauche = a.dx * (1 - t);
    i.haut = a.dy * (1 - t);
  }
  return i;
}

Image sortie_animee(const Apparition& a, float t) {
  Image i;
  if (a.sans_mouvement || a.fondu) i.opacite = borne(1 - t);
  if (a.sans_mouvement) return i;
  if (non_nul(a.dx) || non_nul(a.dy)) {
    i.gauche = a.dx * t;
    i.haut = a.dy * t;
  }
  return i;
}

Image descendre_en_place(bool immobile, float p) {
  Image i;
  i.opacite = borne(1.5f * p);
  if (!immobile) i.haut = 16 - 18 * (1 - p);
  return i;
}

Image glisser_vers_le_bas(bool immobile, float p) {
  Image i;
  i.opacite = borne(p);
  if (!immobile) i.haut = -10 * (1 - p);
  return i;
}

Image replier_la_ligne(float hauteur, bool garder, float p) {
  Image i;
  i.debordement_cache = true;
  i.opacite = borne(1 - 1.6f * p);
  i.hauteur = garder && p < 1 ? hauteur : (1 - p) * hauteur;
  return i;
}

Image sans_animation(float) { return {}; }

Image vol_en_arc(float x0, float x1, float y0, float y1, float p) {
  Image i;
  const float f = 40 - 22 * p;
  i.largeur = f;
  i.hauteur = f;
  i.gauche = x0 + (x1 - x0) * p + 118 - f / 2;
  i.haut = y0 + (y1 - y0) * p + 46 * std::sin(-std::numbers::pi_v<float> * p) + 118 - f / 2;
  i.opacite = p > 0.9f ? 10 * (1 - p) : 1.0f;
  return i;
}

Image onde_de_parole(float taille, float p) {
  const float q = 1 - borne(p);
  const float e = 1 - q * q * q;
  const float s = 12 * e + 5;
  Image i;
  i.haut = -s;
  i.gauche = -s;
  i.largeur = taille + 2 * s;
  i.hauteur = taille + 2 * s;
  i.opacite = 0.7f * (1 - e);
  return i;
}

Image fondu_entrant(float p) {
  const float q = 1 - borne(p);
  Image i;
  i.opacite = 1 - q * q * q;
  return i;
}

float pulsation_de_lueur(float p) {
  return 0.7f + 0.3f * (0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * p));
}

cadriciel::cadre::ElementBoite animer_apparition(cadriciel::cadre::ElementBoite element, const std::string& id,
                                                 const kit::PMotion& demande, Apparition a,
                                                 cadriciel::cadre::Application& app) {
  const bool reduit = kit::PTheme::global(app).reduced_motion;
  auto chaine = kit::animation_timing(demande, reduit, false);
  a.premier_actif = chaine.size() - 1;
  a.sans_mouvement = reduit;
  return cadriciel::cadre::anime({id, 0}, std::move(chaine), std::move(element), [a](std::size_t index, float p) {
    const Image i = entree_animee(a, index, p);
    cadriciel::cadre::EffetDAnimation e;
    e.opacite = i.opacite.value_or(1);
    e.decalage_x = i.gauche.value_or(0);
    e.decalage_y = i.haut.value_or(0);
    return e;
  });
}

}  // namespace orvath::composants::courbes
