#include "protocole/pq/temps_constant.hpp"

namespace orvath::protocole::pq {

namespace {

// Hides a value from the optimiser so that it cannot turn mask arithmetic
// back into a branch.
std::uint32_t opaque(std::uint32_t valeur) noexcept {
  __asm__("" : "+r"(valeur));
  return valeur;
}

}  // namespace

std::uint8_t masque_egalite(std::span<const std::uint8_t> a,
                            std::span<const std::uint8_t> b) noexcept {
  if (a.size() != b.size()) {
    return 0;
  }
  std::uint32_t difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<std::uint32_t>(a[i] ^ b[i]);
  }
  // difference - 1 borrows into bit 31 only when difference is zero.
  return static_cast<std::uint8_t>(0 - ((opaque(difference) - 1) >> 31));
}

void selectionner(std::span<std::uint8_t> destination, std::span<const std::uint8_t> source,
                  std::uint8_t masque) noexcept {
  const auto m = static_cast<std::uint8_t>(opaque(masque));
  for (std::size_t i = 0; i < destination.size() && i < source.size(); ++i) {
    destination[i] = static_cast<std::uint8_t>(destination[i] ^ (m & (destination[i] ^ source[i])));
  }
}

}  // namespace orvath::protocole::pq
