#include "bureau/exemple/png_en_memoire.hpp"

#include "bureau/medias/redimensionnement.hpp"

namespace orvath::bureau::exemple {

std::optional<std::vector<std::uint8_t>> png_en_memoire(std::uint32_t largeur, std::uint32_t hauteur,
                                                        std::span<const std::uint8_t> pixels) {
  if (largeur == 0 || hauteur == 0 || pixels.size() != static_cast<std::size_t>(largeur) * hauteur * 4) {
    return std::nullopt;
  }
  // Fast compression: the pictures are painted at the start and never leave
  // the process but as the odd file.
  auto png = medias::encoder_png(pixels, largeur, hauteur, 4, /*rapide=*/true);
  if (!png) return std::nullopt;
  return std::move(*png);
}

}  // namespace orvath::bureau::exemple
