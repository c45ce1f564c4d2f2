#pragma once

// Pictures computed on the CPU (SVG text rasterised by librsvg, Lottie frames
// and particles drawn with cairo) all end the same way: a buffer of
// premultiplied pixels in cairo's ARGB32 layout (blue, green, red, alpha in
// memory, rows of 4 × width bytes) turned into the renderer's image, straight
// blue-green-red-alpha. `image_de_rendu` is that one conversion.
//
//   auto pixels = rasteriser_svg_en_couleur(svg, 200, 205);
//   if (pixels) scene_image = image_de_rendu(*pixels);

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cadriciel/cadre/scene/image.hpp"

namespace orvath::composants {

// Premultiplied pixels in cairo's ARGB32 memory order, rows of 4 × largeur
// bytes, top to bottom.
struct PixelsPremultiplies {
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
  std::vector<std::uint8_t> octets;

  // Cleared to transparent.
  static PixelsPremultiplies vides(std::uint32_t largeur, std::uint32_t hauteur);
};

// Straight (not premultiplied) blue-green-red-alpha of premultiplied pixels:
// a pixel of alpha 255 is kept, a transparent one becomes all zero, any
// other has each colour channel c turned into round-half-up(c · 255 / alpha)
// clamped to 255. `octets` must hold at least 4 × largeur × hauteur bytes.
std::vector<std::uint8_t> bgra_droit(std::span<const std::uint8_t> octets, std::uint32_t largeur,
                                     std::uint32_t hauteur);

// The renderer's image of the pixels, with a fresh image id; none for an
// empty picture.
std::shared_ptr<const cadriciel::cadre::ImageDeRendu> image_de_rendu(const PixelsPremultiplies& pixels);

// An SVG document rasterised in colour by librsvg, scaled to fill
// largeur × hauteur (aspect kept, centred). The error text says why.
std::expected<PixelsPremultiplies, std::string> rasteriser_svg_en_couleur(std::string_view svg, std::uint32_t largeur,
                                                                           std::uint32_t hauteur);

// The document's own size (its width and height, else its view box), in
// pixels; none when librsvg cannot read it or gives no size.
std::expected<std::pair<double, double>, std::string> taille_du_svg(std::string_view svg);

}  // namespace orvath::composants
