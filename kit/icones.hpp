#pragma once

// The kit's icons: a table of 46 SVG documents by name, in its fixed
// order, and the icon element that screens and components draw them with,
// by name, in one colour, at a size.
//
//   auto croix = icon("x-bold", roles.texte_secondaire, 16);
//
// The element asks the application's asset source for "icons/<name>.svg",
// which serves the program's table first, then this one.

#include <memory>
#include <span>
#include <string>

#include "cadriciel/cadre/elements/canevas.hpp"
#include "embarques/icones_du_kit.hpp"
#include "kit/theme.hpp"

namespace orvath::kit {

// (name without ".svg", SVG bytes), in table order.
struct PIconeEmbarquee {
  std::string_view nom;
  std::span<const std::uint8_t> octets;
};
std::span<const PIconeEmbarquee> icones_du_kit();

std::unique_ptr<cadriciel::cadre::Canevas> icon(std::string_view nom, Hsla couleur, float taille);

}  // namespace orvath::kit
