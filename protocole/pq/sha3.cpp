#include "protocole/pq/sha3.hpp"

#include "protocole/pq/keccak.hpp"

namespace orvath::protocole::pq {

namespace {

constexpr std::uint8_t suffixe_sha3 = 0x06;

template <std::size_t N>
std::array<std::uint8_t, N> condenser(
    std::initializer_list<std::span<const std::uint8_t>> morceaux) noexcept {
  // Capacity twice the output size, as FIPS 202 fixes for SHA-3.
  EpongeKeccak eponge(200 - 2 * N, suffixe_sha3);
  for (const auto& morceau : morceaux) {
    eponge.absorber(morceau);
  }
  std::array<std::uint8_t, N> sortie;
  eponge.extraire(sortie);
  return sortie;
}

}  // namespace

std::array<std::uint8_t, 32> sha3_256(
    std::initializer_list<std::span<const std::uint8_t>> morceaux) noexcept {
  return condenser<32>(morceaux);
}

std::array<std::uint8_t, 64> sha3_512(
    std::initializer_list<std::span<const std::uint8_t>> morceaux) noexcept {
  return condenser<64>(morceaux);
}

}  // namespace orvath::protocole::pq
