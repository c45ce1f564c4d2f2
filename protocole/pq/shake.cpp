#include "protocole/pq/shake.hpp"

namespace orvath::protocole::pq {

void shake128(std::span<const std::uint8_t> entree, std::span<std::uint8_t> sortie) noexcept {
  Shake128 xof;
  xof.absorber(entree);
  xof.extraire(sortie);
}

void shake256(std::span<const std::uint8_t> entree, std::span<std::uint8_t> sortie) noexcept {
  Shake256 xof;
  xof.absorber(entree);
  xof.extraire(sortie);
}

}  // namespace orvath::protocole::pq
