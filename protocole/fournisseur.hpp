// The crypto provider: the small set of primitives out of which every
// protocol value is made, with fixed sizes and fixed failure rules.
//
//   hachage.hpp    SHA-256 (`empreinte`), SHA-512, HMAC-SHA-256, `en_hexa`
//   hkdf.hpp       HKDF-SHA-256
//   aead.hpp       AES-256-GCM and the sealed layout (nonce, ciphertext, tag)
//   aleatoire.hpp  the per-thread random source, `tirer_cle`
//   x25519.hpp     X25519 agreement
//   p256.hpp       P-256 points, ECDH and deterministic ECDSA
//   cle.hpp        secrets that wipe themselves, constant-time comparison
//
// All primitives are reentrant and keep no state beyond the per-thread
// random source and per-thread digest contexts.
#pragma once

#include <optional>

#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/canon.hpp"
#include "protocole/cle.hpp"
#include "protocole/hachage.hpp"
#include "protocole/hkdf.hpp"
#include "protocole/p256.hpp"
#include "protocole/x25519.hpp"

namespace orvath::protocole {

// Size of the public blob of a hybrid signing identity.
inline constexpr std::size_t taille_blob_public = 2657;

// The blob itself when it is exactly `taille_blob_public` bytes, `attendue`
// is exactly 32 bytes and the blob's `empreinte` equals it; absent otherwise.
std::optional<Octets> cle_conforme_a_empreinte(VueOctets blob, VueOctets attendue);

}  // namespace orvath::protocole
