#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "protocole/pq/keccak.hpp"

namespace orvath::protocole::pq {

// SHAKE128 and SHAKE256 (FIPS 202) as incremental extendable-output
// functions: absorb in chunks, then squeeze as many chunks as wanted.
class Shake128 : public EpongeKeccak {
 public:
  static constexpr std::size_t taux_octets = 168;
  Shake128() noexcept : EpongeKeccak(taux_octets, 0x1F) {}
};

class Shake256 : public EpongeKeccak {
 public:
  static constexpr std::size_t taux_octets = 136;
  Shake256() noexcept : EpongeKeccak(taux_octets, 0x1F) {}
};

// One-shot forms: the output fills `sortie`.
void shake128(std::span<const std::uint8_t> entree, std::span<std::uint8_t> sortie) noexcept;
void shake256(std::span<const std::uint8_t> entree, std::span<std::uint8_t> sortie) noexcept;

}  // namespace orvath::protocole::pq
