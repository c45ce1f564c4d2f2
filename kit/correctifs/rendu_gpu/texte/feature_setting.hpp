#pragma once

#include <array>
#include <cstdint>

namespace orvath::kit::rendu_gpu {

// One OpenType feature applied when text is shaped in a font: its four-byte
// tag and its value.
struct FeatureSetting {
  std::array<char, 4> tag{};
  std::uint32_t valeur = 0;

  friend bool operator==(const FeatureSetting&, const FeatureSetting&) = default;
};

}  // namespace orvath::kit::rendu_gpu
