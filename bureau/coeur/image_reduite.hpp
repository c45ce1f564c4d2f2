#pragma once
// Image shrinking for the core's photos and avatars: decode, resample with
// a Lanczos filter, encode as JPEG or PNG, each through the program's one
// set of picture code (bureau/medias: decodage, redimensionnement).
//
//   auto photo = images::reduire_en_jpeg(octets, 1600, qualites, 900'000);
//   auto avatar = images::vignette_carree(octets, 256, 60'000);
//
// Images come from other people: the decoders' limits hold (a side over
// 12,000, more than 50 million pixels or more than 64 MiB of file is
// refused from the header or the size, before any pixel buffer is made),
// and a picture is turned as its metadata says before it is shrunk (the
// JPEG written carries no orientation). Every failure gives nothing.
//
// The resampling is `medias::redimensionner_lanczos`, the separable
// Lanczos-3 of the common imaging libraries bit for bit. Thread-safe: no
// state is shared.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <span>
#include <vector>

namespace orvath::bureau::images {

// 8-bit samples, rows top to bottom, 3 (RGB) or 4 (RGBA) channels.
struct Image {
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
  std::uint32_t canaux = 3;
  std::vector<std::uint8_t> pixels;
};

struct Dimensions {
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
};

// Any format the decoders read (PNG, JPEG, GIF's first frame, WebP, TIFF,
// HEIF), oriented: JPEG gives RGB, the others RGBA.
std::optional<Image> decoder(std::span<const std::uint8_t> octets);

Image redimensionner(const Image& image, std::uint32_t largeur, std::uint32_t hauteur);
// The centred part of `cote` × `cote`, or of the image when it is smaller.
Image rogner_au_centre(const Image& image, std::uint32_t cote);

// `qualite` 1 to 100; the alpha channel is dropped.
std::optional<std::vector<std::uint8_t>> encoder_jpeg(const Image& image, int qualite);
std::optional<std::vector<std::uint8_t>> encoder_png(const Image& image);

// The size of a reduction to `cote` for the larger side: each side
// rounded, at least 1; unchanged when the larger side is not above `cote`.
Dimensions taille_reduite(Dimensions d, std::uint32_t cote);

// Reduced (when larger than `cote`) and encoded with the qualities in order
// (each × 100, clamped to 1..100; 80 alone when the list is empty): the
// first result within `limite` bytes, else the last quality's.
std::optional<std::vector<std::uint8_t>> reduire_en_jpeg(std::span<const std::uint8_t> octets, std::uint32_t cote,
                                                         std::span<const double> qualites, std::size_t limite);
// Scaled so that the smaller side is `cote` (up or down), the centred
// square kept, encoded with the qualities 0.8, 0.7, 0.55, 0.4, 0.3: the
// first within `limite`, else nothing.
std::optional<std::vector<std::uint8_t>> vignette_carree(std::span<const std::uint8_t> octets, std::uint32_t cote,
                                                         std::size_t limite);
// The reduction of `reduire_en_jpeg`, encoded as PNG.
std::optional<std::vector<std::uint8_t>> reduire_en_png(std::span<const std::uint8_t> octets, std::uint32_t cote);

// Reads the image file `source`, decodes it and writes it as JPEG
// (quality 90, alpha dropped) to `destination`, atomically. A French text
// when the file cannot be read, is no image the decoder reads, or cannot
// be written.
std::expected<void, std::string> copier_image_en_jpeg(const std::filesystem::path& source,
                                                      const std::filesystem::path& destination);

}  // namespace orvath::bureau::images
