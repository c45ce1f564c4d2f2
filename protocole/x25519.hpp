// X25519 (RFC 7748) key agreement.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "protocole/canon.hpp"
#include "protocole/cle.hpp"

namespace orvath::protocole {

// An X25519 public key: the little-endian u-coordinate.
using CleX25519 = std::array<std::uint8_t, 32>;

// X25519(secret, 9). The secret is stored unclamped and clamped at each use,
// as RFC 7748 says.
CleX25519 x25519_cle_publique(const Cle32& secret);

struct TableX25519;

// A public key prepared for many agreements with fresh secrets (the key that
// every envelope to a device seals to): a table of its multiples, so that
// each agreement costs about a quarter of the ladder. Immutable; copies
// share the table. Holds only public values.
class CleX25519Preparee {
 public:
  // Absent when `publique` is not exactly 32 bytes. A u-coordinate off the
  // curve (on its twist) gets no table: its agreements use the ladder.
  static std::optional<CleX25519Preparee> preparer(VueOctets publique);
  const CleX25519& octets() const noexcept { return octets_; }

 private:
  friend std::optional<Cle32> x25519_accord(const Cle32& secret, const CleX25519Preparee& publique);
  CleX25519Preparee() = default;
  CleX25519 octets_{};
  std::shared_ptr<const TableX25519> table_;
};

// X25519(secret, publique): the same value as with the key's bytes.
std::optional<Cle32> x25519_accord(const Cle32& secret, const CleX25519Preparee& publique);

// X25519(secret, publique): the 32-byte shared value. Absent when `publique`
// is not exactly 32 bytes or the shared value is all zeros (a zero or
// small-order public key).
std::optional<Cle32> x25519_accord(const Cle32& secret, VueOctets publique);

}  // namespace orvath::protocole
