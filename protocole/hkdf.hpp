// HKDF-SHA-256 (RFC 5869): extract then expand.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "protocole/canon.hpp"
#include "protocole/cle.hpp"

namespace orvath::protocole {

// The longest output RFC 5869 allows with SHA-256: 255 blocks of 32 bytes.
inline constexpr std::size_t hkdf_longueur_max = 255 * 32;

// Fills `sortie` with HKDF-SHA-256 of the input key material, salt and info.
// An empty salt is the RFC's default salt of 32 zero bytes. False, with
// `sortie` zeroed, when `sortie` is longer than `hkdf_longueur_max`.
bool hkdf_dans(VueOctets materiel, VueOctets sel, VueOctets info, std::span<std::uint8_t> sortie);

// HKDF-SHA-256 output of `longueur` bytes; absent above `hkdf_longueur_max`.
std::optional<Octets> hkdf(VueOctets materiel, VueOctets sel, VueOctets info, std::size_t longueur);

// HKDF-SHA-256 output of a fixed size, as a secret that wipes itself. The
// protocol's lengths (2, 32, 44, 64 bytes) are far below the limit, so this
// form cannot fail.
template <std::size_t N>
Secret<N> hkdf_fixe(VueOctets materiel, VueOctets sel, VueOctets info) {
  static_assert(N <= hkdf_longueur_max);
  Secret<N> sortie;
  hkdf_dans(materiel, sel, info, sortie.modifiable());
  return sortie;
}

}  // namespace orvath::protocole
