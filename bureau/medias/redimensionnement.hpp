#pragma once

// Resizing of 8-bit pictures by separable convolution, the filter
// stretched by the reduction factor so that every source pixel counts (the
// usual way of photo programs):
// - a box filter for thumbnails (each output pixel the average of the
//   source pixels it covers) and the triangle filter for profile photos,
//   on four-channel pictures whose colours are weighted by their alpha (the
//   fourth byte), so that transparent pixels lend no colour;
// - Lanczos of radius 3 for exports and the shrinking of photos, bit for
//   bit the common imaging libraries' own: weights normalised to 1 and held
//   in 22-bit fixed point, the horizontal pass (to 8-bit samples) before the
//   vertical one, results rounded and clamped, each channel alone.
//
//   auto petite = redimensionner(image, 1024, 768, Filtre::Boite);
//   auto carree = redimensionner_lanczos(rgb, 300, 200, 3, 512, 512);
//
// Also the JPEG and PNG writers of those pictures.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "bureau/medias/decodage.hpp"

namespace orvath::bureau::medias {

enum class Filtre : std::uint8_t { Boite, Triangle };

// The picture at largeur × hauteur (each at least 1; the caller keeps them
// within the decoding limits). The delay is kept.
ImageDecodee redimensionner(const ImageDecodee& source, std::uint32_t largeur, std::uint32_t hauteur, Filtre filtre);

// The Lanczos resampling of `pixels` (`canaux`, 3 or 4, bytes a pixel,
// largeur × hauteur) to the new size (each at least 1). A channel of alpha
// is resampled like the others: a picture with transparency is laid over
// its background first.
std::vector<std::uint8_t> redimensionner_lanczos(std::span<const std::uint8_t> pixels, std::uint32_t largeur,
                                                 std::uint32_t hauteur, std::uint32_t canaux,
                                                 std::uint32_t nouvelle_largeur, std::uint32_t nouvelle_hauteur);

// A rectangle cut out of the picture; the caller keeps it inside.
ImageDecodee decouper(const ImageDecodee& source, std::uint32_t x, std::uint32_t y, std::uint32_t largeur,
                      std::uint32_t hauteur);

// A JPEG of 3 × largeur × hauteur red-green-blue bytes at the quality (1 to
// 100); the error text says why it could not be written.
std::expected<std::vector<std::uint8_t>, std::string> encoder_jpeg(std::span<const std::uint8_t> rgb,
                                                                   std::uint32_t largeur, std::uint32_t hauteur,
                                                                   int qualite);

// A PNG of a red-green-blue-alpha picture, or of `pixels` holding
// `canaux` (3: red-green-blue, 4: with alpha) bytes a pixel. `rapide`
// trades size for speed (libpng's fast compression).
std::expected<std::vector<std::uint8_t>, std::string> encoder_png(const ImageDecodee& image);
std::expected<std::vector<std::uint8_t>, std::string> encoder_png(std::span<const std::uint8_t> pixels,
                                                                  std::uint32_t largeur, std::uint32_t hauteur,
                                                                  std::uint32_t canaux, bool rapide = false);

}  // namespace orvath::bureau::medias
