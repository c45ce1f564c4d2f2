#pragma once

// Pictures by path from the application's asset source: PNG files drawn as
// they are, and SVG documents rasterised at the box's device size and drawn
// in one colour (icons). Decoded pictures are kept per thread by path (and
// size, for SVG) and shared by every box that shows them.
//
//   auto logo = illustration("logo-clair.png");           // size the box by its style
//   auto croix = svg("icons/x-bold.svg", couleur);        // tinted by its coverage

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/scene/image.hpp"
#include "cadriciel/plateforme/erreur.hpp"

namespace orvath::cadriciel::cadre {

// A PNG of any colour type, as straight blue-green-red-alpha.
std::expected<std::shared_ptr<const ImageDeRendu>, plateforme::Erreur> decoder_png(
    std::span<const std::uint8_t> octets);
// An SVG document scaled to fill the size (its aspect kept, centred), as
// coverage only.
std::expected<std::shared_ptr<const ImageDeRendu>, plateforme::Erreur> rasteriser_svg(
    std::span<const std::uint8_t> octets, std::uint32_t largeur, std::uint32_t hauteur);

// A box that draws the PNG at `chemin` stretched over it, with rounded
// corners; nothing when the asset is missing or unreadable (said once in
// the log of the thread's cache).
std::unique_ptr<Canevas> illustration(std::string chemin, Coins rayons = {});
// A box that draws the SVG at `chemin` in `couleur`.
std::unique_ptr<Canevas> svg(std::string chemin, Couleur couleur);

// The thread's decoded pictures: how many, and emptying them.
std::size_t illustrations_en_cache();
void vider_les_illustrations();

}  // namespace orvath::cadriciel::cadre
