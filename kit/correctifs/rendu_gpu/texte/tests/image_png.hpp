#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvath::kit::rendu_gpu::essai {

// An 8-bit red-green-blue-alpha image, rows top to bottom.
struct ImageRgba {
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
  std::vector<std::uint8_t> pixels;
  friend bool operator==(const ImageRgba&, const ImageRgba&) = default;
};

bool ecrire_png(const std::string& chemin, const ImageRgba& image);
std::optional<ImageRgba> lire_png(const std::string& chemin);

}  // namespace orvath::kit::rendu_gpu::essai
