// AES-256-GCM (NIST SP 800-38D) with 96-bit nonces and 128-bit tags, and the
// provider's sealed layout: nonce (12 bytes), ciphertext, tag (16 bytes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocole/canon.hpp"

namespace orvath::protocole {

inline constexpr std::size_t taille_cle_aes = 32;
inline constexpr std::size_t taille_nonce = 12;
inline constexpr std::size_t taille_tag = 16;
// A sealed value is the plaintext plus this many bytes.
inline constexpr std::size_t surcout_scelle = taille_nonce + taille_tag;

using Nonce = std::array<std::uint8_t, taille_nonce>;
using VueNonce = std::span<const std::uint8_t, taille_nonce>;

// The nonce of chunk `i` of a counter-nonce stream: 4 zero bytes, then `i`
// as a 64-bit big-endian number.
Nonce nonce_de_compteur(std::uint64_t i) noexcept;

// Seals into the provider's layout: nonce, ciphertext, tag (plaintext + 28
// bytes). Absent when the key is not 32 bytes.
std::optional<Octets> sceller_aes_gcm(VueOctets cle, VueNonce nonce, VueOctets clair,
                                      VueOctets donnees_associees);

// Ciphertext then tag (plaintext + 16 bytes), for callers whose nonce is
// implicit. Absent when the key is not 32 bytes.
std::optional<Octets> sceller_aes_gcm_sans_nonce(VueOctets cle, VueNonce nonce, VueOctets clair,
                                                 VueOctets donnees_associees);

// Opens ciphertext-with-tag. Absent when the input is shorter than 16 bytes,
// the key is not 32 bytes or the tag does not verify; in that case nothing
// of the decrypted bytes is released (they are wiped before the buffer is).
std::optional<Octets> ouvrir_aes_gcm(VueOctets cle, VueNonce nonce, VueOctets chiffre_et_tag,
                                     VueOctets donnees_associees);

// Opens a value in the provider's sealed layout (nonce, ciphertext, tag).
// Absent when it is shorter than 28 bytes or does not open.
std::optional<Octets> ouvrir_valeur_scellee(VueOctets cle, VueOctets scelle,
                                            VueOctets donnees_associees);

// The same two operations writing into the caller's memory, for streams that
// must not copy: `sortie` is exactly `clair.size() + 16` bytes when sealing,
// `chiffre_et_tag.size() - 16` when opening, and may not overlap the input
// except by being the same memory. On failure they answer false and leave
// `sortie` zeroed.
bool sceller_aes_gcm_dans(VueOctets cle, VueNonce nonce, VueOctets clair,
                          VueOctets donnees_associees, std::span<std::uint8_t> sortie);
bool ouvrir_aes_gcm_dans(VueOctets cle, VueNonce nonce, VueOctets chiffre_et_tag,
                         VueOctets donnees_associees, std::span<std::uint8_t> sortie);

}  // namespace orvath::protocole
