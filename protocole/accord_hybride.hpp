// Hybrid key agreement: X25519 (RFC 7748) combined with ML-KEM-1024
// (FIPS 203), the two shared values joined by HKDF-SHA-256 under the
// caller's label.
//
// Every key that a device publishes so that others can seal to it is a
// 1600-byte hybrid public key: the 32-byte X25519 key, then the 1568-byte
// ML-KEM-1024 encapsulation key. Its only stored form is a 96-byte seed
// (X25519 secret, then the ML-KEM seeds d and z); the pair in memory is
// rebuilt from it and wipes its secrets when the last copy is dropped.
//
// The bare ML-KEM-1024 operations on which the ratchet and session
// establishment rest (encapsulation to a checked key, decapsulation with
// implicit rejection, keys from (d, z)) are those of protocole/pq/mlkem.hpp.
//
// Nothing here reports an error text: an unusable input gives an absent
// result and leaves nothing behind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "protocole/canon.hpp"
#include "protocole/cle.hpp"
#include "protocole/hachage.hpp"
#include "protocole/pq/mlkem.hpp"
#include "protocole/x25519.hpp"

namespace orvath::protocole {

inline constexpr std::size_t taille_graine_kem_hybride = 96;
inline constexpr std::size_t taille_cle_accord = 1600;
inline constexpr std::size_t taille_secret_hybride = 64;

// The stored form of a hybrid pair: X25519 secret (unclamped), d, z.
using GraineKemHybride = Secret<taille_graine_kem_hybride>;
// The 64-byte shared secret; callers key AES-256-GCM with its first half.
using SecretHybride = Secret<taille_secret_hybride>;
// X25519 public key followed by the ML-KEM-1024 encapsulation key.
using CleAccordHybride = std::array<std::uint8_t, taille_cle_accord>;

// A hybrid key pair in memory. Immutable once built; copies share the
// ML-KEM key and each copy of the X25519 secret wipes itself, so the last
// holder to drop it leaves no secret behind.
class PaireKemHybride {
 public:
  // The 1600-byte public key, equal byte for byte to the one published when
  // the seed was drawn.
  const CleAccordHybride& publique() const noexcept { return publique_; }
  // SHA-256 of the public key, which every opening feeds to the combiner.
  const Empreinte& empreinte_publique() const noexcept { return empreinte_publique_; }
  const pq::CleDecapsulationMlkem& cle_mlkem() const noexcept { return mlkem_; }

 private:
  PaireKemHybride(const Cle32& x25519, pq::CleDecapsulationMlkem mlkem);

  friend std::optional<PaireKemHybride> paire_kem_depuis_graine(VueOctets graine);
  friend std::optional<Cle32> accord_x25519(const PaireKemHybride& paire, VueOctets publique);

  Cle32 x25519_;
  pq::CleDecapsulationMlkem mlkem_;
  CleAccordHybride publique_;
  Empreinte empreinte_publique_;
};

// The pair of a 96-byte seed; absent for any other length.
std::optional<PaireKemHybride> paire_kem_depuis_graine(VueOctets graine);

// 96 fresh bytes from the calling thread's random source, the seed of a new
// agreement key or pre-key.
GraineKemHybride generer_cles_kem_hybride();

// What the sealing side obtains: the ephemeral X25519 public key E, the
// ML-KEM ciphertext and the shared secret.
struct EncapsulationHybride {
  CleX25519 ephemere;
  pq::ChiffreMlkem chiffre;
  SecretHybride secret;
};

// Seals to a hybrid public key with the ephemeral X25519 secret and the
// ML-KEM randomness that the caller drew fresh for this call. Absent when
// the key is not 1600 bytes, the X25519 value is all zeros, or the ML-KEM
// key fails the encapsulation-key check. The same inputs always give the
// same outputs.
//
// A device seals every envelope to the same few keys, so each thread keeps
// the last keys it sealed to in their checked and expanded form (a table of
// the X25519 key's multiples, the ML-KEM matrix and the key's SHA-256): only
// public values, never written, built again whenever a key is not among
// them. A refused key is not kept.
std::optional<EncapsulationHybride> sceller_kem_hybride(VueOctets publique, const Cle32& ephemere,
                                                        std::span<const std::uint8_t, 32> alea,
                                                        std::string_view libelle);

// The opening side: the 64-byte secret of (E, ciphertext) under `libelle`.
// Absent when E is not 32 bytes, the ciphertext not 1568 bytes, or the
// X25519 value is all zeros. A tampered ciphertext is not detected here: it
// gives another secret (ML-KEM's implicit rejection), and the caller's
// authenticated open fails.
std::optional<SecretHybride> ouvrir_pour_accord(const PaireKemHybride& paire, VueOctets ephemere,
                                                VueOctets chiffre, std::string_view libelle);

// HKDF-SHA-256 with salt E || SHA-256(ciphertext) || SHA-256(public key),
// key material K || dh, info the label's bytes as given, 64 bytes out.
// `secret_mlkem`, `dh` and `ephemere` are 32 bytes each.
SecretHybride combiner_kem(std::span<const std::uint8_t, 32> secret_mlkem,
                           std::span<const std::uint8_t, 32> dh,
                           std::span<const std::uint8_t, 32> ephemere, VueOctets chiffre,
                           VueOctets publique, std::string_view libelle);
// The same with the SHA-256 of the public key already at hand.
SecretHybride combiner_kem(std::span<const std::uint8_t, 32> secret_mlkem,
                           std::span<const std::uint8_t, 32> dh,
                           std::span<const std::uint8_t, 32> ephemere, VueOctets chiffre,
                           const Empreinte& empreinte_publique, std::string_view libelle);

// A 1600-byte hybrid public key in the form that sealing to it uses: the
// X25519 key with its table of multiples and the checked ML-KEM key with its
// matrix.
struct CleAccordPreparee {
  CleX25519Preparee x25519;
  pq::CleEncapsulationMlkem mlkem;
};

// The prepared form of a key, from the calling thread's cache of keys sealed
// to (see `sceller_kem_hybride`). Absent when the key is not 1600 bytes or
// its ML-KEM half fails the encapsulation-key check.
std::optional<CleAccordPreparee> preparer_cle_accord(VueOctets publique);

// The X25519 shared value of the pair's secret and `publique`. Absent when
// `publique` is not 32 bytes or the value is all zeros.
std::optional<Cle32> accord_x25519(const PaireKemHybride& paire, VueOctets publique);

}  // namespace orvath::protocole
