#pragma once

// The mascot's season shapes, drawn in place of its flame when the user lets
// it follow the seasons: a rainbow with two clouds (spring), a sun (summer),
// a leaf (autumn), a snowflake (winter). Coordinates in the mascot's view box
// "0 0 200 205"; the shapes depend on the season only.

#include <string_view>

#include "bureau/composants/zerval/croquis_svg.hpp"

namespace orvath::composants::zerval {

enum class Saison : std::uint8_t { Printemps = 0, Ete = 1, Automne = 2, Hiver = 3 };

// Appends the season's definitions and elements.
void forme_saison(CroquisSvg& c, Saison saison);

struct BoiteBrillante {
  float x, y, taille;
};
// The glossy rendering of the sun and the leaf: glow, radial body, top
// sheen and outline, all on the path d. Two or three colours.
void forme_brillante(CroquisSvg& c, std::string_view d, std::span<const CouleurSvg> couleurs, CouleurSvg lueur,
                     BoiteBrillante boite);

// The computed paths, for the figure and its tests.
std::string rayons_du_soleil();
std::string bras_du_flocon();

}  // namespace orvath::composants::zerval
