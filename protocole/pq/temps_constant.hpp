#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace orvath::protocole::pq {

// Comparison and selection whose running time depends only on the lengths,
// never on the bytes: used where one side is secret (implicit rejection).

// All ones (0xFF) when both spans hold the same bytes, zero otherwise.
// Spans of different lengths compare unequal (lengths are public).
std::uint8_t masque_egalite(std::span<const std::uint8_t> a,
                            std::span<const std::uint8_t> b) noexcept;

// destination[i] = masque ? source[i] : destination[i], with `masque`
// either 0x00 or 0xFF. Sizes must match.
void selectionner(std::span<std::uint8_t> destination, std::span<const std::uint8_t> source,
                  std::uint8_t masque) noexcept;

}  // namespace orvath::protocole::pq
