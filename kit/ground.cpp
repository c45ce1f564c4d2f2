#include "kit/ground.hpp"


#include <bit>
#include <cstring>

#include "kit/siphash.hpp"

namespace orvath::kit {

namespace {

void ajouter_flottant(std::vector<std::uint8_t>& o, float f) {
  const auto bits = std::bit_cast<std::uint32_t>(f);
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

}  // namespace

PGroundPaint PGroundPaint::du_theme(const PTheme& theme) {
  PGroundPaint p;
  p.base[0] = theme.ground.base.r;
  p.base[1] = theme.ground.base.v;
  p.base[2] = theme.ground.base.b;
  p.veil = theme.veil;
  p.ground = theme.ground;
  return p;
}

std::uint64_t PGroundPaint::fingerprint() const {
  std::vector<std::uint8_t> o;
  o.reserve(ground.name.size() + 1 + 4 * (1 + 4 * ground.stops.size() + 4 + 4 + 4));
  o.insert(o.end(), ground.name.begin(), ground.name.end());
  o.push_back(0xFF);
  ajouter_flottant(o, ground.angle);
  for (const Couleur& s : ground.stops) {
    for (float f : {s.r, s.v, s.b, s.a}) ajouter_flottant(o, f);
  }
  for (float f : {ground.glow.r, ground.glow.v, ground.glow.b, ground.glow.a}) ajouter_flottant(o, f);
  for (float f : {ground.glow_center[0], ground.glow_center[1], ground.glow_radius, ground.glow_strength})
    ajouter_flottant(o, f);
  for (float f : {base[0], base[1], base[2], veil}) ajouter_flottant(o, f);
  return siphash13(o);
}

}  // namespace orvath::kit
