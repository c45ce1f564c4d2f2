#pragma once

// A camera frame in YUV 4:2:0 planes and its conversion into BGRA pixels
// for the self view, thinned and mirrored on the way.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvath::bureau {

// Three planes of 8-bit samples: the luma plane of `largeur` x `hauteur`,
// then the two chroma planes at half width and half height (rounded up).
// Each plane row is `largeur` (or the chroma width) bytes long.
struct TrameCamera {
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
  std::vector<std::uint8_t> y;
  std::vector<std::uint8_t> u;
  std::vector<std::uint8_t> v;

  std::uint32_t largeur_chroma() const noexcept { return (largeur + 1) / 2; }
  std::uint32_t hauteur_chroma() const noexcept { return (hauteur + 1) / 2; }
  // Whether the planes hold at least the bytes their sizes require.
  bool complete() const noexcept;
};

// BGRA pixels, four bytes a pixel, rows of `largeur` pixels.
struct PixelsBgra {
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
  std::vector<std::uint8_t> octets;
};

// One source pixel every `facteur` pixels in both directions (a factor of
// 0 counts as 1), giving ceil(width / factor) by ceil(height / factor)
// pixels; columns reversed when `miroir`. Each channel is
// (298 (Y - 16) + k + 128) / 256 clamped to 0..255, with k = 409 (V - 128)
// for red, -100 (U - 128) - 208 (V - 128) for green and 516 (U - 128) for
// blue; alpha 255. An incomplete frame gives no pixels (0 x 0).
PixelsBgra convertir_trame(const TrameCamera& trame, std::uint32_t facteur, bool miroir);

}  // namespace orvath::bureau
