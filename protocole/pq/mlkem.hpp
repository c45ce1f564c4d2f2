#pragma once

// ML-KEM-1024 (FIPS 203): key generation from the seeds (d, z),
// encapsulation with the encapsulation-key check, decapsulation with the
// decapsulation-key checks and implicit rejection.
//
// Keys are only ever stored as their 64-byte seed d || z; the types below
// are the expanded keys in memory. They are immutable, cheap to copy (the
// copies share one block) and may be read from several threads at once.
// The secret block is overwritten with zeros when the last copy is dropped.
// Secret-dependent work runs in constant time: no branch and no memory
// index depends on a secret.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>

#include "protocole/pq/erreur_pq.hpp"
#include "protocole/pq/tirage_aleatoire.hpp"

namespace orvath::protocole::pq {

inline constexpr std::size_t mlkem_taille_cle_encapsulation = 1568;
inline constexpr std::size_t mlkem_taille_cle_decapsulation = 3168;
inline constexpr std::size_t mlkem_taille_chiffre = 1568;
inline constexpr std::size_t mlkem_taille_secret = 32;
inline constexpr std::size_t mlkem_taille_graine = 64;  // d || z

using CleEncapsulationMlkemOctets = std::array<std::uint8_t, mlkem_taille_cle_encapsulation>;
using ChiffreMlkem = std::array<std::uint8_t, mlkem_taille_chiffre>;
using SecretMlkem = std::array<std::uint8_t, mlkem_taille_secret>;

namespace mlkem {
struct DonneesPubliques;
struct DonneesSecretes;
}  // namespace mlkem

// An encapsulation key that passed the check of FIPS 203, decoded and with
// its matrix expanded, ready for any number of encapsulations.
class CleEncapsulationMlkem {
 public:
  // The encoded key (1568 bytes) as it was read or generated.
  const CleEncapsulationMlkemOctets& octets() const noexcept;

 private:
  friend class CleDecapsulationMlkem;
  friend struct AccesMlkem;
  explicit CleEncapsulationMlkem(std::shared_ptr<const mlkem::DonneesPubliques> d) noexcept
      : donnees_(std::move(d)) {}
  std::shared_ptr<const mlkem::DonneesPubliques> donnees_;
};

// A decapsulation key: the secret vector, the expanded encapsulation key,
// H(ek) and z (and d, when built from the seeds).
class CleDecapsulationMlkem {
 public:
  CleEncapsulationMlkem cle_encapsulation() const noexcept;

 private:
  friend struct AccesMlkem;
  explicit CleDecapsulationMlkem(std::shared_ptr<const mlkem::DonneesSecretes> d) noexcept
      : donnees_(std::move(d)) {}
  std::shared_ptr<const mlkem::DonneesSecretes> donnees_;
};

struct ResultatEncapsulationMlkem {
  ChiffreMlkem chiffre;
  SecretMlkem secret;
};

// ML-KEM.KeyGen_internal(d, z).
CleDecapsulationMlkem kem_cles_depuis_graines(std::span<const std::uint8_t, 32> d,
                                              std::span<const std::uint8_t, 32> z);
// The same from the stored 64-byte seed d || z; refused at any other length.
std::expected<CleDecapsulationMlkem, ErreurPq> kem_cles_depuis_graine(
    std::span<const std::uint8_t> graine);

// Fresh seed d || z drawn from `tirage` (d first, as ML-KEM.KeyGen draws
// them), to be stored, and the key built from it.
struct GenerationMlkem {
  std::array<std::uint8_t, mlkem_taille_graine> graine;
  CleDecapsulationMlkem cle;
};
GenerationMlkem generer_cles_mlkem(const TirageAleatoire& tirage);

// ByteEncode_12 of the key's vector t̂ followed by rho: the 1568 bytes that
// are published.
CleEncapsulationMlkemOctets kem_encoder_polynomes(const CleEncapsulationMlkem& cle);

// Decodes an encapsulation key: refused unless exactly 1568 bytes and every
// coefficient below q (the modulus check of FIPS 203, 7.2).
std::expected<CleEncapsulationMlkem, ErreurPq> lire_cle_encapsulation_mlkem(
    std::span<const std::uint8_t> octets);

// ML-KEM.Encaps_internal(ek, m) with the caller's 32-byte m.
ResultatEncapsulationMlkem encapsuler_mlkem(const CleEncapsulationMlkem& cle,
                                            std::span<const std::uint8_t, 32> m);
// ML-KEM.Encaps: m drawn from `tirage`.
ResultatEncapsulationMlkem encapsuler_mlkem(const CleEncapsulationMlkem& cle,
                                            const TirageAleatoire& tirage);
// Encapsulation to an encoded key, with its check first.
std::expected<ResultatEncapsulationMlkem, ErreurPq> encapsuler_mlkem(
    std::span<const std::uint8_t> cle, std::span<const std::uint8_t, 32> m);
std::expected<ResultatEncapsulationMlkem, ErreurPq> encapsuler_mlkem(
    std::span<const std::uint8_t> cle, const TirageAleatoire& tirage);

// ML-KEM.Decaps_internal with implicit rejection: a ciphertext that does
// not re-encrypt to itself gives J(z || c), never an error. Refused only
// when the ciphertext is not exactly 1568 bytes.
std::expected<SecretMlkem, ErreurPq> decapsuler_mlkem(const CleDecapsulationMlkem& cle,
                                                      std::span<const std::uint8_t> chiffre);

// The standard's 3168-byte decapsulation key, dk_PKE || ek || H(ek) || z.
// Secret: the caller wipes it. Only tests and exchange with other
// implementations need it; the seed is the stored form.
std::array<std::uint8_t, mlkem_taille_cle_decapsulation> encoder_cle_decapsulation_mlkem(
    const CleDecapsulationMlkem& cle);
// Reads that form with the checks of FIPS 203, 7.3: exactly 3168 bytes and
// H of the embedded encapsulation key equal to the stored hash.
std::expected<CleDecapsulationMlkem, ErreurPq> lire_cle_decapsulation_mlkem(
    std::span<const std::uint8_t> octets);

}  // namespace orvath::protocole::pq
