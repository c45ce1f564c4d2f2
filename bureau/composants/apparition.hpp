#pragma once

// The pop-in of floating panels (the assistant's bubble, the member panel,
// the expression picker): they grow from a fifth of their size with a soft
// spring while fading in, and shrink away with a quick eased fade; under
// reduced motion they only fade.
//
//   auto [echelle, opacite] = apparition(panneau.apparition, cx, theme);
//   ...
//   panneau.apparition.fin = cx.maintenant();   // asked to close
//
// The window is asked for frames while the animation runs.

#include <optional>
#include <utility>

#include "cadriciel/cadre/elements/animation.hpp"
#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"
#include "cadriciel/plateforme/boucle.hpp"
#include "kit/theme.hpp"

namespace orvath::composants {

// The opening spring: stiffness 100π², damping 16π, mass 1 (damping ratio
// 0.8).
inline constexpr cadriciel::cadre::Ressort ressort_d_apparition{986.9605f, 50.2655f, 1.0f};

struct Apparition {
  std::optional<cadriciel::plateforme::Instant> debut;
  std::optional<cadriciel::plateforme::Instant> fin;
};

struct EchelleEtOpacite {
  float echelle = 1;
  float opacite = 1;
  bool en_cours = false;  // another frame is wanted
};

// The pure step at `maintenant` (sets `debut` when absent).
EchelleEtOpacite apparition_a(Apparition& etat, cadriciel::plateforme::Instant maintenant, bool mouvement_reduit);

// At the frame's time; asks the window for another frame while it runs.
std::pair<float, float> apparition(Apparition& etat, cadriciel::cadre::ContexteDeFenetre& cx,
                                   const kit::PTheme& theme);

// The same step under the name the floating panels call.
inline std::pair<float, float> apparaitre(Apparition& etat, cadriciel::cadre::ContexteDeFenetre& cx,
                                          const kit::PTheme& theme) {
  return apparition(etat, cx, theme);
}

}  // namespace orvath::composants
