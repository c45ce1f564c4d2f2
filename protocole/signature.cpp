#include "protocole/signature.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "protocole/hkdf.hpp"

namespace orvath::protocole {
namespace {

[[noreturn]] void invariant_rompu(const char* texte) {
  std::fprintf(stderr, "invariant rompu : %s\n", texte);
  std::abort();
}

}  // namespace

PaireDeSignature::PaireDeSignature(const Cle32& scalaire, pq::CleSignatureMldsa mldsa,
                                   std::uint8_t compteur)
    : scalaire_(scalaire), mldsa_(std::move(mldsa)), compteur_(compteur) {
  const std::optional<PointP256> point = p256_cle_publique(scalaire_);
  if (!point) invariant_rompu("un scalaire P-256 valide");
  const pq::CleVerificationMldsaOctets& cle = mldsa_.cle_verification().octets();
  std::copy(point->begin(), point->end(), publique_.begin());
  std::copy(cle.begin(), cle.end(), publique_.begin() + taille_point_p256);
  empreinte_ = empreinte(publique_);
}

ScalaireDerive scalaire_p256_depuis_graine(VueOctets graine, std::string_view libelle_p256) {
  Octets info(libelle_p256.begin(), libelle_p256.end());
  info.push_back(0);
  for (unsigned c = 0; c < 256; ++c) {
    info.back() = static_cast<std::uint8_t>(c);
    Cle32 k = hkdf_fixe<32>(graine, {}, info);
    if (p256_scalaire_valide(k)) return {k, static_cast<std::uint8_t>(c)};
  }
  invariant_rompu("un scalaire P-256 valide");
}

PaireDeSignature paire_depuis_graine(VueOctets graine, std::string_view libelle_p256,
                                     std::string_view libelle_mldsa) {
  const ScalaireDerive derive = scalaire_p256_depuis_graine(graine, libelle_p256);
  const Cle32 xi = hkdf_fixe<32>(graine, {}, octets_du_texte(libelle_mldsa));
  return PaireDeSignature(derive.scalaire, pq::mldsa_cles_depuis_graine(xi.vue()),
                          derive.compteur);
}

std::optional<PaireDeSignature> paire_depuis_cles(VueOctets scalaire_p256,
                                                  VueOctets graine_mldsa) {
  if (!p256_scalaire_valide(scalaire_p256) || graine_mldsa.size() != pq::mldsa_taille_graine) {
    return std::nullopt;
  }
  const Cle32 scalaire(scalaire_p256.first<32>());
  return PaireDeSignature(scalaire, pq::mldsa_cles_depuis_graine(graine_mldsa.first<32>()), 0);
}

SignatureP256 signer_p256(const PaireDeSignature& paire, VueOctets message) {
  const std::optional<SignatureP256> signature = p256_signer(paire.scalaire_p256(), message);
  // A pair holds only scalars in [1, n-1], which always sign.
  if (!signature) invariant_rompu("un scalaire P-256 valide");
  return *signature;
}

pq::SignatureMldsa signer_mldsa(const PaireDeSignature& paire, VueOctets message) {
  return pq::signer_mldsa(paire.cle_mldsa(), message);
}

SignatureHybride signer_hybride(const PaireDeSignature& paire, VueOctets message) {
  SignatureHybride signature;
  const SignatureP256 p256 = signer_p256(paire, message);
  const pq::SignatureMldsa mldsa = signer_mldsa(paire, message);
  std::copy(p256.begin(), p256.end(), signature.begin());
  std::copy(mldsa.begin(), mldsa.end(), signature.begin() + taille_signature_p256);
  return signature;
}

bool verifier_signature_en_deux(VueOctets blob, VueOctets message, VueOctets signature_p256,
                                VueOctets signature_mldsa) {
  if (blob.size() != taille_blob_public || signature_p256.size() != taille_signature_p256) {
    return false;
  }
  // Only the uncompressed form is a key: a compressed (0x02, 0x03) or
  // hybrid (0x06, 0x07) tag is refused before any arithmetic.
  if (blob[0] != 0x04) return false;
  if (!p256_verifier(blob.first(taille_point_p256), message, signature_p256)) return false;
  const auto cle = pq::lire_cle_mldsa(blob.subspan(taille_point_p256));
  if (!cle) return false;
  return pq::verifier_mldsa(*cle, message, signature_mldsa);
}

bool verifier_signature(VueOctets blob, VueOctets message, VueOctets signature) {
  if (signature.size() != taille_signature_hybride || blob.size() != taille_blob_public) {
    return false;
  }
  return verifier_signature_en_deux(blob, message, signature.first(taille_signature_p256),
                                    signature.subspan(taille_signature_p256));
}

SignataireEnDeux signataire_en_deux(std::shared_ptr<const PaireDeSignature> paire) {
  SignataireEnDeux signataire;
  std::copy_n(paire->publique().begin(), taille_point_p256, signataire.cle_p256.begin());
  std::copy(paire->publique().begin() + taille_point_p256, paire->publique().end(),
            signataire.cle_mldsa.begin());
  signataire.signer_p256 = [paire](VueOctets message) { return signer_p256(*paire, message); };
  signataire.signer_mldsa = [paire](VueOctets message) { return signer_mldsa(*paire, message); };
  return signataire;
}

}  // namespace orvath::protocole
