#pragma once

// The arc with which the home page draws its progress rings: a stroke
// along a circle from one fraction of a turn to another, 0 at 12 o'clock
// and growing clockwise on screen, made of 96 straight segments a turn.
//
//   if (auto t = chemin_d_arc({cx, cy}, 20, 0, progression, 4)) {
//     t->couleur = accent;
//     scene.ajouter(std::move(*t));
//   }

#include <optional>
#include <vector>

#include "cadriciel/cadre/scene/scene.hpp"

namespace orvath::kit {

// The points of the arc: n + 1 of them for n = ⌈96 × (end − start)⌉
// segments, at least one.
std::vector<cadriciel::cadre::Point2> points_d_arc(cadriciel::cadre::Point2 centre, float rayon, float debut,
                                                   float fin);

// The arc stroked at that width (miter limit 4, tolerance 0.1) as a shape
// to fill; none when the path builder refuses it.
std::optional<cadriciel::cadre::Trace> chemin_d_arc(cadriciel::cadre::Point2 centre, float rayon, float debut,
                                                    float fin, float largeur);

}  // namespace orvath::kit
