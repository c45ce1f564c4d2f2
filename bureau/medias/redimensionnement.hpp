#pragma once

// Resizing of 8-bit four-channel pictures by separable convolution, the
// filter stretched by the reduction factor so that every source pixel
// counts (the usual way of photo programs): a box filter for thumbnails
// (each output pixel the average of the source pixels it covers), the
// triangle filter for profile photos, Lanczos of radius 3 for exports.
// The alpha channel is the fourth byte; colours are weighted by it, so that
// transparent pixels lend no colour to their neighbours.
//
//   auto petite = redimensionner(image, 1024, 768, Filtre::Boite);
//
// Also the JPEG and PNG writers of those pictures.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "bureau/medias/decodage.hpp"

namespace orvath::bureau::medias {

enum class Filtre : std::uint8_t { Boite, Triangle, Lanczos3 };

// The picture at largeur × hauteur (each at least 1; the caller keeps them
// within the decoding limits). The delay is kept.
ImageDecodee redimensionner(const ImageDecodee& source, std::uint32_t largeur, std::uint32_t hauteur, Filtre filtre);

// A rectangle cut out of the picture; the caller keeps it inside.
ImageDecodee decouper(const ImageDecodee& source, std::uint32_t x, std::uint32_t y, std::uint32_t largeur,
                      std::uint32_t hauteur);

// A JPEG of 3 × largeur × hauteur red-green-blue bytes at the quality (1 to
// 100); the error text says why it could not be written.
std::expected<std::vector<std::uint8_t>, std::string> encoder_jpeg(std::span<const std::uint8_t> rgb,
                                                                   std::uint32_t largeur, std::uint32_t hauteur,
                                                                   int qualite);

// A PNG of a red-green-blue-alpha picture, or of `pixels` holding
// `canaux` (3: red-green-blue, 4: with alpha) bytes a pixel.
std::expected<std::vector<std::uint8_t>, std::string> encoder_png(const ImageDecodee& image);
std::expected<std::vector<std::uint8_t>, std::string> encoder_png(std::span<const std::uint8_t> pixels,
                                                                  std::uint32_t largeur, std::uint32_t hauteur,
                                                                  std::uint32_t canaux);

}  // namespace orvath::bureau::medias
