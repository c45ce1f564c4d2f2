#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "kit/correctifs/rendu_gpu/texte/interface_texte_du_cadre.hpp"

namespace orvath::kit::rendu_gpu {

// One glyph rasterisation: keys the text system's raster cache and the
// atlas's glyph tiles. Equal when every field is equal (floats as floats).
struct GlyphRasterParams {
  IdDePolice font_id = 0;
  std::uint32_t glyph_id = 0;
  float font_size = 0;
  // Horizontal position in quarters of a pixel, vertical in whole units.
  std::array<std::uint8_t, 2> subpixel_variant{};
  float scale_factor = 1;
  bool is_emoji = false;
  bool subpixel_rendering = false;
  // Only distinguishes keys; rasterisation does not read it.
  std::uint8_t dilation = 0;

  friend bool operator==(const GlyphRasterParams&, const GlyphRasterParams&) = default;
};

// Fast multiplicative hash over the fields in declaration order.
std::uint64_t hacher(const GlyphRasterParams& p, std::uint64_t graine = 0);

// The debug form: type name, then each field with its value.
std::string forme_de_debogage(const GlyphRasterParams& p);

}  // namespace orvath::kit::rendu_gpu

template <>
struct std::hash<orvath::kit::rendu_gpu::GlyphRasterParams> {
  std::size_t operator()(const orvath::kit::rendu_gpu::GlyphRasterParams& p) const noexcept {
    return static_cast<std::size_t>(orvath::kit::rendu_gpu::hacher(p));
  }
};
