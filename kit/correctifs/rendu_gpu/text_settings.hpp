#pragma once
// Text rendering settings read from the environment: the gamma (which
// selects a row of correction ratios) and the two contrast boosts.

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace orvath::kit::rendu_gpu {

inline constexpr const char* text_gamma_variable = "ORVATH_TEXT_GAMMA";
inline constexpr const char* grayscale_contrast_variable = "ORVATH_GRAYSCALE_TEXT_CONTRAST";
inline constexpr const char* subpixel_contrast_variable = "ORVATH_SUBPIXEL_TEXT_CONTRAST";

struct TextSettings {
  float gamma = 1.8f;                         // the row chosen, 1.0 … 2.2
  std::array<float, 4> gamma_ratios{};        // as written to the shaders
  float grayscale_enhanced_contrast = 1.0f;
  float subpixel_enhanced_contrast = 0.5f;
};

// `lire` gives a variable's raw bytes, or nothing when unset.
TextSettings read_text_settings(const std::function<std::optional<std::string>(const char*)>& lire);
TextSettings read_text_settings();
std::array<float, 4> gamma_ratios_for(float gamma);

}  // namespace orvath::kit::rendu_gpu
