#pragma once

// ML-DSA-87 (FIPS 204): key generation from the 32-byte seed xi, signing
// in pure mode (by default with the empty context and deterministic, the
// randomness input rnd being 32 zero bytes) and verification with every
// check of the standard (signature length, hint encoding and count, norm
// of z, challenge).
//
// Keys are only ever stored as their seed; the types below are the
// expanded keys in memory, immutable, cheap to copy (the copies share one
// block) and readable from several threads at once. The secret block is
// overwritten with zeros when the last copy is dropped. Signing runs in
// constant time except for the standard's rejection loop.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>

#include "protocole/pq/erreur_pq.hpp"
#include "protocole/pq/tirage_aleatoire.hpp"

namespace orvath::protocole::pq {

inline constexpr std::size_t mldsa_taille_cle_publique = 2592;
inline constexpr std::size_t mldsa_taille_signature = 4627;
inline constexpr std::size_t mldsa_taille_graine = 32;
inline constexpr std::size_t mldsa_taille_contexte_max = 255;

using CleVerificationMldsaOctets = std::array<std::uint8_t, mldsa_taille_cle_publique>;
using SignatureMldsa = std::array<std::uint8_t, mldsa_taille_signature>;

namespace mldsa {
struct DonneesVerification;
struct DonneesSignature;
}  // namespace mldsa

// A public key decoded (pkDecode) and prepared for verification: tr, the
// transformed t1 and the expanded matrix.
class CleVerificationMldsa {
 public:
  const CleVerificationMldsaOctets& octets() const noexcept;

 private:
  friend class CleSignatureMldsa;
  friend struct AccesMldsa;
  explicit CleVerificationMldsa(std::shared_ptr<const mldsa::DonneesVerification> d) noexcept
      : donnees_(std::move(d)) {}
  std::shared_ptr<const mldsa::DonneesVerification> donnees_;
};

// A signing key in expanded form (rho, K, tr, s1, s2, t0 with their
// transforms, and the matrix), with its public key.
class CleSignatureMldsa {
 public:
  CleVerificationMldsa cle_verification() const noexcept;

 private:
  friend struct AccesMldsa;
  explicit CleSignatureMldsa(std::shared_ptr<const mldsa::DonneesSignature> d) noexcept
      : donnees_(std::move(d)) {}
  std::shared_ptr<const mldsa::DonneesSignature> donnees_;
};

// ML-DSA.KeyGen_internal(xi).
CleSignatureMldsa mldsa_cles_depuis_graine(std::span<const std::uint8_t, mldsa_taille_graine> xi);
// The same from a stored seed of unchecked length; refused unless 32 bytes.
std::expected<CleSignatureMldsa, ErreurPq> mldsa_cles_depuis_graine_octets(
    std::span<const std::uint8_t> graine);

// ML-DSA.KeyGen: xi drawn from `tirage`, returned for storage with the key.
struct GenerationMldsa {
  std::array<std::uint8_t, mldsa_taille_graine> graine;
  CleSignatureMldsa cle;
};
GenerationMldsa generer_cles_mldsa(const TirageAleatoire& tirage);

// pkDecode; refused unless exactly 2592 bytes (every such string decodes).
std::expected<CleVerificationMldsa, ErreurPq> lire_cle_mldsa(std::span<const std::uint8_t> octets);

// Deterministic pure signing with the empty context: M' = 0 || 0 || M.
SignatureMldsa signer_mldsa(const CleSignatureMldsa& cle, std::span<const std::uint8_t> message);
// Deterministic pure signing with a context string of at most 255 bytes.
std::expected<SignatureMldsa, ErreurPq> signer_mldsa(const CleSignatureMldsa& cle,
                                                    std::span<const std::uint8_t> message,
                                                    std::span<const std::uint8_t> contexte);
// ML-DSA.Sign_internal from the message representative mu = H(tr || M', 64)
// and the randomness rnd: the standard's internal interface, for callers
// that hash the message themselves and for known-answer tests.
SignatureMldsa signer_mldsa_depuis_mu(const CleSignatureMldsa& cle,
                                      std::span<const std::uint8_t, 64> mu,
                                      std::span<const std::uint8_t, 32> rnd);

// Pure verification with the empty context. False on any defect: wrong
// length, malformed hints, z out of bound, challenge mismatch.
bool verifier_mldsa(const CleVerificationMldsa& cle, std::span<const std::uint8_t> message,
                    std::span<const std::uint8_t> signature);
// The same with a context string; false when the context exceeds 255 bytes.
bool verifier_mldsa(const CleVerificationMldsa& cle, std::span<const std::uint8_t> message,
                    std::span<const std::uint8_t> signature, std::span<const std::uint8_t> contexte);

}  // namespace orvath::protocole::pq
