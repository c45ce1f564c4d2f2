#pragma once

// Surfaces: any box becomes the kit's glass panel, with rounded corners,
// the elevation shadows of its kind and, behind its children, stacked
// layers (frosted ground, light, fill, sheens, rims, edge) that
// `paint_glass` draws; and the glass depth scope that tells glass inside
// other glass where it stands.
//
//   auto carte = surface(div(), PGlass::panel(), app, 22);
//   carte->enfant(glass_depth_scope(std::move(contenu)));   // paints over the glass
//
// Every frame reads the theme anew; nothing is kept but the canvas's copy
// of the kind and radius. GUI thread only.

#include <memory>
#include <optional>
#include <vector>

#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/scene/chemin.hpp"
#include "kit/ground.hpp"
#include "kit/tone.hpp"

namespace orvath::kit {

// Rounded corners of the radius, the glass's shadows (decided where the box
// is laid out, inside or outside other glass), and a canvas after the
// box's children that paints the glass with no hover.
std::unique_ptr<cadriciel::cadre::Div> surface(std::unique_ptr<cadriciel::cadre::Div> boite, const PGlass& verre,
                                               Application& app, float rayon);
// A new empty box as a regular, not bare, panel.
std::unique_ptr<cadriciel::cadre::Div> surface_par_defaut(Application& app, float rayon);

// A single soft shadow for floating things: black at 0.16, 12 px down,
// blur 16.
std::vector<OmbreDeBoite> floating_shadow();

// Paints the glass layers of the kind over `bornes` into the frame, lit by
// a hover amount (clamped to [0, 1]; 0.001 or less lights nothing).
void paint_glass(const PGlass& verre, const Bornes& bornes, ContexteDeFenetre& cx, float rayon, float survol);

enum class Moitie : std::uint8_t { haut, bas };
// One half of the bounds' outline, inset by half a pixel, as a stroke of
// width 1 (butt ends, mitred joins, limit 4, tolerance 0.1): the closed
// contours to fill; none when nothing can be built.
std::optional<std::vector<std::vector<cadriciel::cadre::Point2>>> glass_rim_path(const Bornes& bornes,
                                                                                   const Coins& rayons, Moitie moitie);

// An absolutely positioned glass layer over its whole parent, for a round
// control of that radius (a switch knob, a close button): pressed, it is
// lit and 2 % larger on every side (not larger under reduced motion); lit
// alone, it only lights. Carries `id`.
std::unique_ptr<cadriciel::cadre::Div> glass_layer(std::string id, const PGlass& verre, bool enfonce, float rayon,
                                                   bool eclaire, Application& app);
// Puts a lifted glass layer under the control's children, drawn pressed
// (lit) when `enfonce` and lit while the group is hovered.
std::unique_ptr<cadriciel::cadre::Div> glass_dressing(std::unique_ptr<cadriciel::cadre::Div> element, bool enfonce,
                                                      std::string groupe, Application& app, float rayon);
// A canvas over its whole parent that paints the ground of a selected
// control (lifted glass on the theme's ground) with that radius.
cadriciel::cadre::ElementBoite selected_ground(float rayon);

// Raises the glass depth (`PGlassDepth`) by one while the child is laid
// out, prepared and painted, and restores it after each phase.
cadriciel::cadre::ElementBoite glass_depth_scope(cadriciel::cadre::ElementBoite enfant);

}  // namespace orvath::kit
