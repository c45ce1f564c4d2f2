#include "bureau/composants/apparition.hpp"

#include <algorithm>
#include <chrono>

namespace orvath::composants {

namespace {

double secondes(std::chrono::steady_clock::duration d) {
  const double s = std::chrono::duration<double>(d).count();
  return s < 0 ? 0 : s;
}

double duree_du_ressort() {
  static const double d = std::chrono::duration<double>(ressort_d_apparition.duree_de_stabilisation()).count();
  return d;
}

}  // namespace

EchelleEtOpacite apparition_a(Apparition& etat, cadriciel::plateforme::Instant maintenant, bool reduit) {
  if (!etat.debut) etat.debut = maintenant;
  double x = 0, v = 0;
  if (etat.fin) {
    const double e = secondes(maintenant - *etat.fin);
    if (reduit) {
      x = std::min(e / 0.12, 1.0);
      v = 1 - x;
    } else {
      x = std::min(e / 0.16, 1.0);
      const double eased = x < 0.5 ? 2 * x * x : 1 - 0.5 * (2 - 2 * x) * (2 - 2 * x);
      v = 1 - eased;
    }
  } else {
    const double e = secondes(maintenant - *etat.debut);
    if (reduit) {
      x = std::min(e / 0.12, 1.0);
      v = x;
    } else {
      const double d = duree_du_ressort();
      x = std::min(e / std::max(d, 0.001), 1.0);
      if (x >= 1) return {1, 1, false};
      v = x > 0 ? ressort_d_apparition.a_l_instant(x * d).position : 0;
    }
  }
  const bool en_cours = x < 1;
  if (reduit) return {1, static_cast<float>(std::clamp(v, 0.0, 1.0)), en_cours};
  return {static_cast<float>(0.2 + 0.8 * v), static_cast<float>(std::clamp(2 * v, 0.0, 1.0)), en_cours};
}

std::pair<float, float> apparition(Apparition& etat, cadriciel::cadre::ContexteDeFenetre& cx,
                                   const kit::PTheme& theme) {
  const EchelleEtOpacite r = apparition_a(etat, cx.instant(), theme.reduced_motion);
  if (r.en_cours) cx.demander_image();
  return {r.echelle, r.opacite};
}

}  // namespace orvath::composants
