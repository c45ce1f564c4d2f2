#include "kit/correctifs/rendu_gpu/text_settings.hpp"
#include "donnees/utf8.hpp"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orvath::kit::rendu_gpu {

namespace {

// One row per tenth from 1.0 to 2.2, each value divided by 4.
constexpr float table_gamma[13][4] = {
    {0.0000f / 4, 0.0000f / 4, 0.0000f / 4, 0.0000f / 4},
    {0.0166f / 4, -0.0807f / 4, 0.2227f / 4, -0.0751f / 4},
    {0.0350f / 4, -0.1760f / 4, 0.4325f / 4, -0.1370f / 4},
    {0.0543f / 4, -0.2821f / 4, 0.6302f / 4, -0.1876f / 4},
    {0.0739f / 4, -0.3963f / 4, 0.8167f / 4, -0.2287f / 4},
    {0.0933f / 4, -0.5161f / 4, 0.9926f / 4, -0.2616f / 4},
    {0.1121f / 4, -0.6395f / 4, 1.1588f / 4, -0.2877f / 4},
    {0.1300f / 4, -0.7649f / 4, 1.3159f / 4, -0.3080f / 4},
    {0.1469f / 4, -0.8911f / 4, 1.4644f / 4, -0.3234f / 4},
    {0.1627f / 4, -1.0170f / 4, 1.6051f / 4, -0.3347f / 4},
    {0.1773f / 4, -1.1420f / 4, 1.7385f / 4, -0.3426f / 4},
    {0.1908f / 4, -1.2652f / 4, 1.8650f / 4, -0.3476f / 4},
    {0.2031f / 4, -1.3864f / 4, 1.9851f / 4, -0.3501f / 4},
};

// A decimal floating-point number without locale, the whole text.
std::optional<float> nombre(const std::optional<std::string>& valeur) {
  if (!valeur || !donnees::est_utf8_valide(*valeur) || valeur->empty()) return std::nullopt;
  float v = 0;
  const char* debut = valeur->data();
  const char* fin = debut + valeur->size();
  if (*debut == '+' && valeur->size() > 1 && debut[1] != '-') ++debut;
  auto [p, ec] = std::from_chars(debut, fin, v, std::chars_format::general);
  if (ec != std::errc{} || p != fin) return std::nullopt;
  return v;
}

float contraste(std::optional<float> v, float defaut) {
  if (!v) return defaut;
  if (std::isnan(*v) || *v < 0) return 0;
  return *v;
}

}  // namespace

std::array<float, 4> gamma_ratios_for(float gamma) {
  int rang = 0;
  if (!std::isnan(gamma)) {
    const float borne = std::clamp(gamma, 1.0f, 2.2f);
    rang = static_cast<int>(std::round(borne * 10.0f)) - 10;   // half away from zero
  }
  rang = std::clamp(rang, 0, 12);
  constexpr float facteurs[4] = {65536.0f / 65025.0f * 4, 256.0f / 255.0f * 4, 65536.0f / 65025.0f * 4,
                                 256.0f / 255.0f * 4};
  std::array<float, 4> r{};
  for (int i = 0; i < 4; ++i) r[static_cast<std::size_t>(i)] = table_gamma[rang][i] * facteurs[i];
  return r;
}

TextSettings read_text_settings(const std::function<std::optional<std::string>(const char*)>& lire) {
  TextSettings t;
  if (auto g = nombre(lire(text_gamma_variable))) {
    float v = *g;
    if (std::isnan(v)) {
      t.gamma = 1.0f;
    } else {
      v = std::clamp(v, 1.0f, 2.2f);
      t.gamma = std::round(v * 10.0f) / 10.0f;
    }
  }
  t.gamma_ratios = gamma_ratios_for(t.gamma);
  t.grayscale_enhanced_contrast = contraste(nombre(lire(grayscale_contrast_variable)), 1.0f);
  t.subpixel_enhanced_contrast = contraste(nombre(lire(subpixel_contrast_variable)), 0.5f);
  return t;
}

TextSettings read_text_settings() {
  return read_text_settings([](const char* nom) -> std::optional<std::string> {
    if (const char* v = std::getenv(nom)) return std::string(v);
    return std::nullopt;
  });
}

}  // namespace orvath::kit::rendu_gpu
