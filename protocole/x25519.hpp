// X25519 (RFC 7748) key agreement.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "protocole/canon.hpp"
#include "protocole/cle.hpp"

namespace orvath::protocole {

// An X25519 public key: the little-endian u-coordinate.
using CleX25519 = std::array<std::uint8_t, 32>;

// X25519(secret, 9). The secret is stored unclamped and clamped at each use,
// as RFC 7748 says.
CleX25519 x25519_cle_publique(const Cle32& secret);

// X25519(secret, publique): the 32-byte shared value. Absent when `publique`
// is not exactly 32 bytes or the shared value is all zeros (a zero or
// small-order public key).
std::optional<Cle32> x25519_accord(const Cle32& secret, VueOctets publique);

}  // namespace orvath::protocole
