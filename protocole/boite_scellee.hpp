// Sealed box: a small value (a community epoch key, a private-space key, a
// voice-room key) sealed for the holder of a hybrid key-agreement key,
// without any key of the sender.
//
//   ephemeral X25519 key (32) | ML-KEM-1024 ciphertext (1568)
//   | AES-GCM nonce (12) | ciphertext (content length) | tag (16)
//
// The first 1600 bytes are the hybrid encapsulation of accord_hybride.hpp
// under the label "zerval-boite-v1"; the rest is the provider's sealed
// layout keyed by the first 32 bytes of the 64-byte shared secret. The
// associated data is not stored in the box: the opener supplies it again.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "protocole/accord_hybride.hpp"
#include "protocole/canon.hpp"

namespace orvath::protocole {

inline constexpr std::string_view libelle_boite = "zerval-boite-v1";
// A box is its content plus this many bytes.
inline constexpr std::size_t surcout_boite = 1628;

// Seals `contenu` to a 1600-byte hybrid public key. Draws, in this order,
// the ephemeral X25519 secret (32 bytes), the ML-KEM randomness (32 bytes)
// and the nonce (12 bytes) from the calling thread's random source. Absent
// when the key is not 1600 bytes or unusable (all-zero X25519 value, ML-KEM
// key failing its check).
std::optional<Octets> nouvelle_boite(VueOctets contenu, VueOctets cle_accord,
                                     VueOctets donnees_associees);

// Opens a box with the recipient's pair and the same associated data.
// Absent when the box is shorter than 1628 bytes, or was made for another
// key, other associated data, or altered in any byte.
std::optional<Octets> ouvrir_boite(const PaireKemHybride& paire, VueOctets boite,
                                   VueOctets donnees_associees);

}  // namespace orvath::protocole
