// Relay request proofs: the signed request message, the proof of work that
// registers a device, the transport seal of request bodies, and the
// commitment that invitations publish for their secret.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <stop_token>
#include <string_view>

#include "protocole/canon.hpp"
#include "protocole/cle.hpp"
#include "protocole/hachage.hpp"

namespace orvath::protocole {

// The seven-field canonical record that a device signs for a relay request:
// "zerval1-requete", method, path, time (ms since 1970), the 16 random bytes
// of the request, the `empreinte` of the transport key material (ephemeral
// public key followed by the key-encapsulation ciphertext) and the
// `empreinte` of the body before sealing.
Octets message_requete_complet(std::string_view methode, std::string_view chemin,
                               std::uint64_t temps_ms, std::span<const std::uint8_t, 16> aleatoire,
                               VueOctets materiel_transport, VueOctets corps);

// The answer to a relay challenge: a counter, 8 bytes big-endian.
using PreuveDeTravail = std::array<std::uint8_t, 8>;

// The highest difficulty a challenge may ask. Each bit doubles the expected
// work; 32 bits already mean about four billion digests, the most a device
// can be asked to spend. A higher demand (up to 256, or beyond, which no
// digest can meet) would run for ever.
inline constexpr std::uint32_t difficulte_max = 32;

enum class ErreurPreuve : std::uint8_t {
  // The challenge asks more than `difficulte_max` bits; the relay client
  // reports it as a relay error.
  DifficulteExcessive,
  // The caller asked the search to stop.
  Annulee,
};

// Finds the smallest counter c such that SHA-256("zerval1-preuve" ||
// defi || c as 8 bytes big-endian) starts with at least `difficulte` zero
// bits. CPU-bound: run it on a blocking worker, never on the master thread.
// `arret` is polled every few thousand digests.
std::expected<PreuveDeTravail, ErreurPreuve> preuve_de_travail(VueOctets defi,
                                                                std::uint32_t difficulte,
                                                                std::stop_token arret = {});

// Leading zero bits of a digest, most significant bit of byte 0 first; 256
// for an all-zero digest.
std::uint32_t bits_nuls_en_tete(const Empreinte& empreinte) noexcept;

// Seals a request body under the 32-byte transport key: a fresh 12-byte
// nonce from the calling thread's source, the AES-256-GCM ciphertext, the
// tag. Cannot fail.
Octets sceller_transport(const Cle32& cle, VueOctets donnees_associees, VueOctets clair);

// `empreinte` of the canonical record ("zerval1-engagement", secret): what an
// invitation shows of its secret.
Empreinte engagement(VueOctets secret);

}  // namespace orvath::protocole
