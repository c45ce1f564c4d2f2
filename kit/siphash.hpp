#pragma once

// SipHash-1-3 (one compression round, three finalisation rounds) with a
// 128-bit key, as in "SipHash: a fast short-input PRF" (Aumasson and
// Bernstein); the kit keys its ground images with it under the zero key.

#include <cstdint>
#include <span>

namespace orvath::kit {

std::uint64_t siphash13(std::span<const std::uint8_t> octets, std::uint64_t k0 = 0, std::uint64_t k1 = 0);

}  // namespace orvath::kit
