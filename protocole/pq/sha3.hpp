#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace orvath::protocole::pq {

// SHA3-256 and SHA3-512 (FIPS 202) of the concatenation of the given
// chunks, so callers hash "a || b" without building the joined buffer.
std::array<std::uint8_t, 32> sha3_256(
    std::initializer_list<std::span<const std::uint8_t>> morceaux) noexcept;
std::array<std::uint8_t, 64> sha3_512(
    std::initializer_list<std::span<const std::uint8_t>> morceaux) noexcept;

}  // namespace orvath::protocole::pq
