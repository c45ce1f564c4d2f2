#pragma once

// Picture decoding within fixed limits: PNG, JPEG, GIF, WebP (still and
// animated), TIFF and HEIF from bytes into 8-bit red-green-blue-alpha
// frames. The format is known from the leading bytes only (the file name
// plays no part); every size is checked against the limits below before any
// pixel buffer is made, and a decoder failure becomes one `ErreurImage`.
// The one set of decoders of the program: the received pictures and
// profile photos of the screens, and the host's shrinking of photos and
// avatars for the core.
//
//   auto image = decoder_image_fixe(octets);          // one still picture, oriented
//   auto cadres = decoder_octets_image(octets);       // every frame of a GIF or WebP
//   if (!cadres) journal(nom_d_erreur_image(cadres.error()));
//
// Thread-safe: each call owns its buffers and shares nothing.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orvath::bureau::medias {

// Why a picture could not be decoded.
enum class ErreurImage : std::uint8_t {
  Format = 0,      // not a recognised picture, or data the decoder rejects as such
  TropGrande = 1,  // a size limit is exceeded
  Abimee = 2,      // damaged or cut short, zero width or height, input/output failure
  Scellee = 3,     // a sealed file that no local key opens
};

// "Format", "TropGrande", "Abimee" or "Scellee".
std::string_view nom_d_erreur_image(ErreurImage erreur);

inline constexpr std::uint64_t taille_max_du_fichier_image = 67'108'928;
inline constexpr std::size_t octets_max_a_decoder = 67'108'864;
inline constexpr std::uint32_t cote_max = 12'000;
inline constexpr std::uint64_t pixels_max = 50'000'000;
inline constexpr std::uint64_t memoire_max_d_une_image = 536'870'912;
inline constexpr std::size_t cadres_max = 1'000;
inline constexpr std::uint64_t octets_max_des_cadres = 268'435'456;

// A frame's delay, a ratio of milliseconds (a GIF's hundredths of a second
// give n × 10 / 1).
struct Delai {
  std::uint32_t numerateur = 0;
  std::uint32_t denominateur = 1;
  bool operator==(const Delai&) const = default;
};

// One decoded frame: 4 × largeur × hauteur bytes, rows top to bottom, in
// the channel order the operation states.
struct ImageDecodee {
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
  std::vector<std::uint8_t> pixels;
  Delai delai;
};

enum class FormatDImage : std::uint8_t { Png, Jpeg, Gif, WebP, Tiff, Heif };

// The format whose signature begins `octets`, in the order of the table
// (PNG, JPEG, GIF, WebP, TIFF, HEIF); none when no signature matches.
std::optional<FormatDImage> reconnaitre_format(std::span<const std::uint8_t> octets);

// Every frame of a picture (red-green-blue-alpha): a GIF or an animated WebP
// frame by frame under the frame rules (at most 1,000 frames and 256 MiB of
// pixels: the frames past either stop the animation; a decoding error after
// the first frame stops it too), any other picture through
// `decoder_image_fixe`.
std::expected<std::vector<ImageDecodee>, ErreurImage> decoder_octets_image(std::span<const std::uint8_t> octets);

// One still picture (red-green-blue-alpha, delay zero), turned as its
// metadata's orientation says (EXIF for JPEG, PNG, WebP; the TIFF tag; the
// HEIF transformations). For a GIF or an animated WebP, its first frame.
std::expected<ImageDecodee, ErreurImage> decoder_image_fixe(std::span<const std::uint8_t> octets);

// The orientation (1 to 8, EXIF's numbering) applied to a frame of 4-byte
// pixels: 2 mirrors left-right, 3 turns half a turn, 4 mirrors top-bottom,
// 5 transposes, 6 turns a quarter clockwise, 7 transverses, 8 turns a
// quarter anticlockwise; other values change nothing.
void orienter(ImageDecodee& image, int orientation);

// Exchanges the first and the third byte of every 4-byte pixel.
void echanger_rouge_et_bleu(std::span<std::uint8_t> pixels);

}  // namespace orvath::bureau::medias
