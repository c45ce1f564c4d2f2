#include "kit/polices_du_kit.hpp"

#include <array>

#include "embarques/polices_plex.hpp"

namespace orvath::kit {

std::span<const std::span<const std::uint8_t>> polices_du_kit() {
  static const auto polices = [] {
    std::array<std::span<const std::uint8_t>, 7> p{};
    const auto fichiers = embarques::polices_plex();
    for (std::size_t i = 0; i < p.size() && i < fichiers.size(); ++i) p[i] = fichiers[i].octets;
    return p;
  }();
  return polices;
}

}  // namespace orvath::kit
