#pragma once

// Ground pieces: the tiling-aware veil behind modal panels and the fade
// step of the voice room.
//
//   auto voile = fond_de_fenetre("feuille-x/voile", std::move(panneau), fermeture, cx);
//
// GUI thread; the theme must be installed.

#include <optional>
#include <string>

#include "cadriciel/cadre/elements/animation.hpp"
#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/scene/scene.hpp"
#include "cadriciel/plateforme/fenetre.hpp"

namespace orvath::composants {

// The veil's corner radii, top-left, top-right, bottom-right, bottom-left:
// 10 px where neither window edge meeting at the corner is tiled, else 0;
// 0 everywhere for a window whose decorations the server draws (none).
cadriciel::cadre::Coins rayons_du_voile(const std::optional<cadriciel::plateforme::Tuilage>& tuilage);
// The tiling of the window drawn into: none when it has no client-side
// decorations (or no window).
std::optional<cadriciel::plateforme::Tuilage> tuilage_de(cadriciel::cadre::ContexteDeFenetre& cx);

// The veil over the whole window, holding `contenu`: the theme's ground at
// 0.88 (dark) or 0.86 (light) and black at 0.3 or 0.12, both rounded at
// the window's free corners. It enters with a spring while open, and
// leaves in 150 ms (the kit's timing) while `fermeture` is set. The caller
// lays out `contenu` inside it (the box is returned to take its listeners).
std::unique_ptr<cadriciel::cadre::Div> fond_de_fenetre(const std::string& id, cadriciel::cadre::ElementBoite contenu,
                                                       bool fermeture, cadriciel::cadre::ContexteDeFenetre& cx,
                                                       std::unique_ptr<cadriciel::cadre::Div> boite = nullptr);

// The fade step: for progress t (clamped to [0, 1]) the opacity
// a + (b − a)(1 − (1 − t)³).
float fondu(float a, float b, float t);
cadriciel::cadre::Animateur animateur_de_fondu(float a, float b);

}  // namespace orvath::composants
