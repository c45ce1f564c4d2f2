// Digests and message authentication: SHA-256 (the fingerprint `empreinte`),
// SHA-512 and HMAC-SHA-256.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "protocole/canon.hpp"

namespace orvath::protocole {

// SHA-256 digest. A key, device or member is named by the `empreinte` of its
// public blob.
using Empreinte = std::array<std::uint8_t, 32>;
// SHA-512 digest.
using Empreinte512 = std::array<std::uint8_t, 64>;

// SHA-256 (FIPS 180-4). Allocates nothing of ours: it runs on the hot paths
// of every key lookup.
Empreinte empreinte(VueOctets octets) noexcept;

// The same digest as an owned 32-byte vector.
Octets empreinte_vecteur(VueOctets octets);

// SHA-512 (FIPS 180-4).
Empreinte512 empreinte_sha512(VueOctets octets) noexcept;

// HMAC-SHA-256 (RFC 2104); the key may have any length, the empty key too.
Empreinte hmac(VueOctets cle, VueOctets message) noexcept;

// HMAC-SHA-256 of the canonical encoding of `champs`.
Empreinte hmac_canonique(VueOctets cle, std::span<const ChampCanonique> champs);
inline Empreinte hmac_canonique(VueOctets cle, std::initializer_list<ChampCanonique> champs) {
  return hmac_canonique(cle, std::span<const ChampCanonique>(champs.begin(), champs.size()));
}

// SHA-256 fed in several parts. A copy carries the state reached so far, so a
// common prefix is hashed once and each continuation from a copy.
class HachageSha256 {
 public:
  HachageSha256() noexcept;
  HachageSha256(const HachageSha256& autre) noexcept;
  HachageSha256& operator=(const HachageSha256& autre) noexcept;
  ~HachageSha256();

  void ajouter(VueOctets octets) noexcept;
  // The digest of everything added; the object must not be used afterwards
  // except to be assigned or dropped.
  Empreinte finir() noexcept;

 private:
  void* contexte_;
};

// Two lower-case hexadecimal digits per byte, no separator.
std::string en_hexa(VueOctets octets);

}  // namespace orvath::protocole
