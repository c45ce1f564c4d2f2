#pragma once

#include <cstdint>

namespace orvath::cadriciel::cadre {

// A colour in straight (not premultiplied) sRGB components from 0 to 1.
struct Couleur {
  float r = 0;
  float v = 0;
  float b = 0;
  float a = 0;

  // From 0xRRGGBBAA.
  static constexpr Couleur rgba(std::uint32_t c) {
    return {static_cast<float>((c >> 24) & 0xff) / 255.0f, static_cast<float>((c >> 16) & 0xff) / 255.0f,
            static_cast<float>((c >> 8) & 0xff) / 255.0f, static_cast<float>(c & 0xff) / 255.0f};
  }
  // From 0xRRGGBB, opaque.
  static constexpr Couleur rgb(std::uint32_t c) { return rgba((c << 8) | 0xff); }
  constexpr bool est_transparente() const { return a <= 0; }
  constexpr Couleur avec_opacite(float o) const { return {r, v, b, a * o}; }
  friend constexpr bool operator==(const Couleur&, const Couleur&) = default;
};

}  // namespace orvath::cadriciel::cadre
