#pragma once

// The in-memory SVG writer of the mascot family: every picture (the mascot,
// its glow disc, the logo tile, the still reactions) is written as SVG text
// into one `CroquisSvg` and assembled into a document, which librsvg then
// rasterises.
//
//   CroquisSvg c;
//   auto flou = filtre_flou(c, 9.6f);
//   c.corps += cercle(0x3FD6FF, 100, 104, 62, 0.3f);
//   std::string svg = document_svg(std::move(c), "0 0 200 205", 200, 205);
//
// Ids come from one counter per picture, shared by every prefix (flou1,
// flou2, lin3 ...), and are unique within that picture only. A definition
// is always appended before the element that refers to it. Computed numbers
// are written by `nombre_svg` (two decimals at most, no trailing zeros),
// colours as "#" and six upper-case hexadecimal digits.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvath::composants::zerval {

struct CroquisSvg {
  std::string defs;           // content of <defs>, in creation order
  std::string corps;          // drawing elements, painter's order
  std::uint64_t compteur = 0; // last id number taken
};

// A colour 0xRRGGBB; opacities travel beside it.
using CouleurSvg = std::uint32_t;

struct ArretDeDegrade {
  float offset;
  CouleurSvg couleur;
  float opacite;
};

// x rounded to the nearest hundredth from the exact value of the 32-bit real
// (ties to even), trailing zeros and a trailing point removed, "-0" as "0":
// 163.136 → "163.14", 2.675 → "2.67", -0.004 → "0".
std::string nombre_svg(float x);
// The shortest decimal form that reads back to the same 32-bit real,
// without exponent (100, 30, 0.8): for numbers passed through as given.
std::string nombre_court(float x);
// "#0A2740".
std::string couleur_svg(CouleurSvg c);

std::string cercle(CouleurSvg couleur, float cx, float cy, float r, float opacite);
// Full width and height, not radii; the opacity is always 1.
std::string ellipse(CouleurSvg couleur, float cx, float cy, float largeur, float hauteur);
// A round-capped stroked path; d copied as it is.
std::string trait(std::string_view d, CouleurSvg couleur, float opacite, float epaisseur);

// Definitions; each returns its id.
std::string filtre_flou(CroquisSvg& c, float ecart);
std::string filtre_pale(CroquisSvg& c);
std::string filtre_ombre(CroquisSvg& c);
std::string degrade_lineaire(CroquisSvg& c, std::span<const ArretDeDegrade> arrets, float y1, float y2);
std::string degrade_radial(CroquisSvg& c, std::span<const ArretDeDegrade> arrets, float cx, float cy, float r);
// One <stop/> per stop, in order, appended to the definitions.
void arrets_de_degrade(CroquisSvg& c, std::span<const ArretDeDegrade> arrets);

// The whole document; consumes the writer.
std::string document_svg(CroquisSvg&& c, std::string_view viewbox, float largeur, float hauteur);

}  // namespace orvath::composants::zerval
