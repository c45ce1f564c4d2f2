#include "bureau/exemple/png_en_memoire.hpp"

#include "bureau/coeur/image_reduite.hpp"

namespace orvath::bureau::exemple {

std::optional<std::vector<std::uint8_t>> png_en_memoire(std::uint32_t largeur, std::uint32_t hauteur,
                                                        std::span<const std::uint8_t> pixels) {
  if (largeur == 0 || hauteur == 0 || pixels.size() != static_cast<std::size_t>(largeur) * hauteur * 4) {
    return std::nullopt;
  }
  images::Image image{largeur, hauteur, 4, std::vector<std::uint8_t>(pixels.begin(), pixels.end())};
  // The fastest level: the pictures are painted at the start and never
  // leave the process but as the odd file.
  return images::encoder_png(image, 1);
}

}  // namespace orvath::bureau::exemple
