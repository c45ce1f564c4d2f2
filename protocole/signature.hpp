// Hybrid signatures: every signature of the protocol is an ECDSA P-256
// signature followed by an ML-DSA-87 signature over the same message, and is
// valid only when both halves verify.
//
// A signing identity, `PaireDeSignature`, is rebuilt deterministically from a
// seed and two labels, so its keys never need to be stored. Both halves sign
// deterministically (RFC 6979 nonces; ML-DSA with zero randomness and the
// empty context): the same pair and message always give the same bytes.
//
//   public blob (2657)  0x04 | x (32) | y (32) | ML-DSA-87 public key (2592)
//   signature   (4691)  r (32) | s (32) | ML-DSA-87 signature (4627)
//
// No version byte, length or algorithm tag: a value of another length is not
// a blob or a signature. Verification never fails loudly; every defect gives
// false. The ML-DSA key reader (`lire_cle_mldsa`) is protocole/pq's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "protocole/canon.hpp"
#include "protocole/cle.hpp"
#include "protocole/fournisseur.hpp"
#include "protocole/hachage.hpp"
#include "protocole/p256.hpp"
#include "protocole/pq/mldsa.hpp"

namespace orvath::protocole {

inline constexpr std::size_t taille_point_p256 = 65;
inline constexpr std::size_t taille_signature_p256 = 64;
inline constexpr std::size_t taille_signature_hybride =
    taille_signature_p256 + pq::mldsa_taille_signature;
static_assert(taille_blob_public == taille_point_p256 + pq::mldsa_taille_cle_publique);

using BlobPublic = std::array<std::uint8_t, taille_blob_public>;
using SignatureHybride = std::array<std::uint8_t, taille_signature_hybride>;

// The two labels from which a pair is derived, one per half.
struct LibellesDePaire {
  std::string_view p256;
  std::string_view mldsa;
};

// The account identity (seed of 64 bytes, see `graine_identite`).
inline constexpr LibellesDePaire libelles_identite{"zerval1-identite-p256",
                                                    "zerval1-identite-mldsa"};
// Community member keys and community person keys (seeds of 64 bytes).
inline constexpr LibellesDePaire libelles_communaute{"zerval1-communaute-p256",
                                                      "zerval1-communaute-mldsa"};
// A community invitation link (seed of 32 bytes).
inline constexpr LibellesDePaire libelles_invitation{"zerval1-communaute-invitation-p256",
                                                      "zerval1-communaute-invitation-mldsa"};

// A signing identity in memory. Immutable once built; it may be shared
// between threads behind a reference count. The P-256 scalar wipes itself
// and the expanded ML-DSA key is wiped when its last copy is dropped.
class PaireDeSignature {
 public:
  const BlobPublic& publique() const noexcept { return publique_; }
  // `empreinte` of the public blob, the name of the key everywhere.
  const Empreinte& empreinte_publique() const noexcept { return empreinte_; }
  // The counter that produced the P-256 scalar (0 for all but about one
  // seed in 2^32).
  std::uint8_t compteur() const noexcept { return compteur_; }

  // Secret: the P-256 private scalar, for the stores that keep a pair as
  // its scalar and ML-DSA seed (`paire_depuis_cles`) and for the account
  // backup key. Never to be logged.
  const Cle32& scalaire_p256() const noexcept { return scalaire_; }
  const pq::CleSignatureMldsa& cle_mldsa() const noexcept { return mldsa_; }

 private:
  PaireDeSignature(const Cle32& scalaire, pq::CleSignatureMldsa mldsa, std::uint8_t compteur);

  friend PaireDeSignature paire_depuis_graine(VueOctets, std::string_view, std::string_view);
  friend std::optional<PaireDeSignature> paire_depuis_cles(VueOctets, VueOctets);

  Cle32 scalaire_;
  pq::CleSignatureMldsa mldsa_;
  std::uint8_t compteur_;
  BlobPublic publique_;
  Empreinte empreinte_;
};

// The P-256 scalar of a seed: for c = 0, 1, ..., 255 the first
// HKDF-SHA-256 (seed, empty salt, label || c, 32 bytes) that lies in
// [1, n-1], with its counter. Stops the program when none does (about one
// chance in 2^8192).
struct ScalaireDerive {
  Cle32 scalaire;
  std::uint8_t compteur;
};
ScalaireDerive scalaire_p256_depuis_graine(VueOctets graine, std::string_view libelle_p256);

// Rebuilds a pair from its seed and labels; the same inputs always give the
// same pair.
PaireDeSignature paire_depuis_graine(VueOctets graine, std::string_view libelle_p256,
                                     std::string_view libelle_mldsa);
inline PaireDeSignature paire_depuis_graine(VueOctets graine, const LibellesDePaire& libelles) {
  return paire_depuis_graine(graine, libelles.p256, libelles.mldsa);
}

// Assembles a pair from a stored P-256 scalar and a stored ML-DSA seed
// (32 bytes each), without derivation. Absent when the scalar is not in
// [1, n-1] or either value is not 32 bytes. The counter is 0.
std::optional<PaireDeSignature> paire_depuis_cles(VueOctets scalaire_p256, VueOctets graine_mldsa);

SignatureP256 signer_p256(const PaireDeSignature& paire, VueOctets message);
pq::SignatureMldsa signer_mldsa(const PaireDeSignature& paire, VueOctets message);
// `signer_p256` then `signer_mldsa`, joined.
SignatureHybride signer_hybride(const PaireDeSignature& paire, VueOctets message);

// True when `signature` is 4691 bytes, `blob` 2657 bytes, the first 64
// bytes verify as P-256 against the blob's uncompressed point (checked
// first, being the cheaper) and the rest as ML-DSA-87 against its key.
bool verifier_signature(VueOctets blob, VueOctets message, VueOctets signature);

// The same with the halves given apart: the P-256 part must be 64 bytes and
// the ML-DSA part 4627 bytes.
bool verifier_signature_en_deux(VueOctets blob, VueOctets message, VueOctets signature_p256,
                                VueOctets signature_mldsa);

// A signer for callers that need the two halves apart (the core host): the
// two public keys apart and one callback per half, both bound to a shared
// pair. Each callback answers a signature, never an error.
struct SignataireEnDeux {
  PointP256 cle_p256;
  pq::CleVerificationMldsaOctets cle_mldsa;
  std::function<SignatureP256(VueOctets)> signer_p256;
  std::function<pq::SignatureMldsa(VueOctets)> signer_mldsa;
};
SignataireEnDeux signataire_en_deux(std::shared_ptr<const PaireDeSignature> paire);

}  // namespace orvath::protocole
