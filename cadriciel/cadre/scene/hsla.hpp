#pragma once

// The framework's second colour type: hue (in turns, 0 to 1), saturation,
// lightness and alpha, four 32-bit floats. Colours convert both ways with
// the formulas below, in 32-bit floats, so that every layer that judges a
// colour (the kit's contrast searches, the renderer) sees the same channels:
//
//   Hsla h = Hsla::depuis_rgb(Couleur::rgb(0xC2410C));
//   Couleur c = h.en_rgb();   // channels may leave [0, 1]; clamp to judge

#include "cadriciel/cadre/scene/couleur.hpp"

namespace orvath::cadriciel::cadre {

struct Hsla {
  float h = 0;
  float s = 0;
  float l = 0;
  float a = 0;

  // HSL to RGB: C = (1 − |2L − 1|) × S, X = C × (1 − |(6H mod 2) − 1|)
  // (the remainder keeps the sign of 6H), m = L − C/2; the sector is
  // floor(6H) as a 32-bit integer (NaN counts as 0, out of range
  // saturates); sector 0 or 6 gives (C, X, 0), 1 (X, C, 0), 2 (0, C, X),
  // 3 (0, X, C), 4 (X, 0, C), any other (C, 0, X); m is added to each
  // channel; alpha passes through. Channels are not clamped.
  Couleur en_rgb() const;
  // RGB to HSL: L = (max + min)/2 over the channels that are numbers,
  // S = 0 at L exactly 0 or 1, else d/(2L) below one half, else
  // d/(2 − 2L); H from the channel that is the maximum (red: (G − B)/d
  // brought into [0, 6) by truncated remainder; green: (B − R)/d + 2;
  // blue: (R − G)/d + 4), divided by 6. Alpha passes through.
  static Hsla depuis_rgb(const Couleur& c);

  constexpr Hsla avec_alpha(float alpha) const { return {h, s, l, alpha}; }
  constexpr Hsla fois_alpha(float facteur) const { return {h, s, l, a * facteur}; }
  friend constexpr bool operator==(const Hsla&, const Hsla&) = default;
};

// The RGB channels clamped to [0, 1], alpha kept.
Couleur bornee(const Couleur& c);

}  // namespace orvath::cadriciel::cadre
