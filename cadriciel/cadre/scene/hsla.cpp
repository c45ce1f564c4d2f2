#include "cadriciel/cadre/scene/hsla.hpp"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace orvath::cadriciel::cadre {

namespace {

// floor(v) as a 32-bit integer: NaN gives 0, values beyond the range
// saturate.
std::int32_t secteur(float v) {
  const float f = std::floor(v);
  if (std::isnan(f)) return 0;
  if (f >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (f < -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(f);
}

}  // namespace

Couleur Hsla::en_rgb() const {
  const float c = (1.0f - std::fabs(2.0f * l - 1.0f)) * s;
  const float six_h = 6.0f * h;
  const float x = c * (1.0f - std::fabs(std::fmod(six_h, 2.0f) - 1.0f));
  const float m = l - c / 2.0f;
  float r, v, b;
  switch (secteur(six_h)) {
    case 0:
    case 6: r = c, v = x, b = 0; break;
    case 1: r = x, v = c, b = 0; break;
    case 2: r = 0, v = c, b = x; break;
    case 3: r = 0, v = x, b = c; break;
    case 4: r = x, v = 0, b = c; break;
    default: r = c, v = 0, b = x; break;
  }
  return {r + m, v + m, b + m, a};
}

Hsla Hsla::depuis_rgb(const Couleur& c) {
  // Channels that are not numbers are passed over.
  float max = -std::numeric_limits<float>::infinity(), min = std::numeric_limits<float>::infinity();
  for (float canal : {c.r, c.v, c.b}) {
    if (std::isnan(canal)) continue;
    if (canal > max) max = canal;
    if (canal < min) min = canal;
  }
  const float l = (max + min) * 0.5f;
  const float d = max - min;
  float s;
  if (l == 0.0f || l == 1.0f) s = 0.0f;
  else if (l < 0.5f) s = d / (2.0f * l);
  else s = d / (2.0f - 2.0f * l);
  float h;
  if (d == 0.0f) {
    h = 0.0f;
  } else if (max == c.r) {
    float t = std::fmod((c.v - c.b) / d, 6.0f);
    if (t < 0.0f) t += 6.0f;
    h = t / 6.0f;
  } else if (max == c.v) {
    h = ((c.b - c.r) / d + 2.0f) / 6.0f;
  } else {
    h = ((c.r - c.v) / d + 4.0f) / 6.0f;
  }
  return {h, s, l, c.a};
}

Couleur bornee(const Couleur& c) {
  auto b = [](float x) { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x; };
  return {b(c.r), b(c.v), b(c.b), c.a};
}

}  // namespace orvath::cadriciel::cadre
