// Hybrid signing pairs: rebuilt deterministically from their seed, signing
// deterministically, and verification that wants both halves and refuses
// every malformed blob or signature.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "protocole/aleatoire.hpp"
#include "protocole/hkdf.hpp"
#include "protocole/signature.hpp"

namespace orvath::protocole {
namespace {

Octets graine_au_hasard(std::size_t n) {
  Octets o(n);
  tirer_octets(o);
  return o;
}

TEST(PaireDeSignature, LaMemeGraineRedonneLesMemesCles) {
  const Octets graine = graine_au_hasard(64);
  const PaireDeSignature a = paire_depuis_graine(graine, libelles_communaute);
  const PaireDeSignature b = paire_depuis_graine(graine, libelles_communaute);
  EXPECT_EQ(a.publique(), b.publique());
  EXPECT_EQ(a.empreinte_publique(), empreinte(a.publique()));
  EXPECT_EQ(a.publique()[0], 0x04);

  // Each label feeds its own half: changing the P-256 label changes only the
  // point, changing the ML-DSA label only the ML-DSA key.
  const PaireDeSignature autre_p256 =
      paire_depuis_graine(graine, "zerval1-identite-p256", libelles_communaute.mldsa);
  const PaireDeSignature autre_mldsa =
      paire_depuis_graine(graine, libelles_communaute.p256, "zerval1-identite-mldsa");
  const auto point = [](const PaireDeSignature& p) {
    return Octets(p.publique().begin(), p.publique().begin() + taille_point_p256);
  };
  const auto mldsa = [](const PaireDeSignature& p) {
    return Octets(p.publique().begin() + taille_point_p256, p.publique().end());
  };
  EXPECT_NE(point(autre_p256), point(a));
  EXPECT_EQ(mldsa(autre_p256), mldsa(a));
  EXPECT_EQ(point(autre_mldsa), point(a));
  EXPECT_NE(mldsa(autre_mldsa), mldsa(a));

  // Both halves are deterministic: the whole signature repeats.
  const Octets message = graine_au_hasard(100);
  EXPECT_EQ(signer_hybride(a, message), signer_hybride(b, message));
}

TEST(PaireDeSignature, AssembleeDepuisLesClesStockees) {
  const Octets graine = graine_au_hasard(64);
  const PaireDeSignature derivee = paire_depuis_graine(graine, libelles_identite);
  const Cle32 xi = hkdf_fixe<32>(graine, {}, octets_du_texte(libelles_identite.mldsa));
  const auto assemblee = paire_depuis_cles(derivee.scalaire_p256(), xi);
  ASSERT_TRUE(assemblee.has_value());
  EXPECT_EQ(assemblee->publique(), derivee.publique());
  EXPECT_EQ(assemblee->compteur(), 0);

  Octets ordre(32, 0xFF);  // n = FFFFFFFF 00000000 FFFFFFFF FFFFFFFF BCE6FAAD ...
  const Octets n = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
                    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xBC, 0xE6, 0xFA, 0xAD, 0xA7, 0x17,
                    0x9E, 0x84, 0xF3, 0xB9, 0xCA, 0xC2, 0xFC, 0x63, 0x25, 0x51};
  const struct {
    const char* nom;
    Octets scalaire;
    Octets graine_mldsa;
  } refus[] = {
      {"scalaire nul", Octets(32, 0), Octets(32, 1)},
      {"scalaire égal à n", n, Octets(32, 1)},
      {"scalaire au-delà de n", ordre, Octets(32, 1)},
      {"scalaire de 31 octets", Octets(31, 1), Octets(32, 1)},
      {"graine ML-DSA de 31 octets", Octets(32, 1), Octets(31, 1)},
      {"graine ML-DSA de 33 octets", Octets(32, 1), Octets(33, 1)},
  };
  for (const auto& r : refus) {
    EXPECT_FALSE(paire_depuis_cles(r.scalaire, r.graine_mldsa).has_value()) << r.nom;
  }
}

class VerificationHybride : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    paire_ = new PaireDeSignature(paire_depuis_graine(graine_au_hasard(64), libelles_identite));
    autre_ = new PaireDeSignature(paire_depuis_graine(graine_au_hasard(64), libelles_identite));
  }
  static void TearDownTestSuite() {
    delete paire_;
    delete autre_;
  }
  static PaireDeSignature* paire_;
  static PaireDeSignature* autre_;
};

PaireDeSignature* VerificationHybride::paire_ = nullptr;
PaireDeSignature* VerificationHybride::autre_ = nullptr;

TEST_F(VerificationHybride, RefuseChaqueDefaut) {
  const std::string_view texte = "liste des appareils";
  const Octets message(texte.begin(), texte.end());
  const Octets blob(paire_->publique().begin(), paire_->publique().end());
  const SignatureHybride s = signer_hybride(*paire_, message);
  const Octets signature(s.begin(), s.end());
  ASSERT_TRUE(verifier_signature(blob, message, signature));

  const auto modifie = [](Octets o, std::size_t i, std::uint8_t valeur) {
    o[i] = valeur;
    return o;
  };
  const auto inverse = [](Octets o, std::size_t i) {
    o[i] ^= 0x01;
    return o;
  };
  const auto taille = [](Octets o, std::size_t n) {
    o.resize(n, 0);
    return o;
  };
  const Octets blob_autre(autre_->publique().begin(), autre_->publique().end());
  // The other pair's ML-DSA key behind this pair's point: the P-256 half
  // passes, the ML-DSA half must not.
  Octets melange(blob.begin(), blob.begin() + taille_point_p256);
  melange.insert(melange.end(), blob_autre.begin() + taille_point_p256, blob_autre.end());

  const struct {
    const char* nom;
    Octets blob;
    Octets message;
    Octets signature;
  } cas[] = {
      {"signature de 4690 octets", blob, message, taille(signature, 4690)},
      {"signature de 4692 octets", blob, message, taille(signature, 4692)},
      {"blob de 2656 octets", taille(blob, 2656), message, signature},
      {"blob de 2658 octets", taille(blob, 2658), message, signature},
      {"r altéré", blob, message, inverse(signature, 5)},
      {"s altéré", blob, message, inverse(signature, 63)},
      {"moitié ML-DSA altérée au début", blob, message, inverse(signature, 64)},
      {"moitié ML-DSA altérée à la fin", blob, message, inverse(signature, 4690)},
      {"point compressé 0x02", modifie(blob, 0, 0x02), message, signature},
      {"point compressé 0x03", modifie(blob, 0, 0x03), message, signature},
      {"point hybride 0x06", modifie(blob, 0, 0x06), message, signature},
      {"point hybride 0x07", modifie(blob, 0, 0x07), message, signature},
      {"point hors de la courbe", inverse(blob, 64), message, signature},
      {"clé ML-DSA altérée", inverse(blob, 100), message, signature},
      {"clé ML-DSA d'une autre paire", melange, message, signature},
      {"blob d'une autre paire", blob_autre, message, signature},
      {"autre message", blob, inverse(message, 0), signature},
      {"message vide", blob, Octets{}, signature},
  };
  for (const auto& c : cas) {
    EXPECT_FALSE(verifier_signature(c.blob, c.message, c.signature)) << c.nom;
  }
}

TEST_F(VerificationHybride, MoitiesDonneesApart) {
  const Octets message = {1, 2, 3};
  const SignatureP256 p256 = signer_p256(*paire_, message);
  const pq::SignatureMldsa mldsa = signer_mldsa(*paire_, message);
  const VueOctets blob = paire_->publique();
  EXPECT_TRUE(verifier_signature_en_deux(blob, message, p256, mldsa));

  // The joined signature is exactly the two halves, P-256 first.
  const SignatureHybride jointe = signer_hybride(*paire_, message);
  EXPECT_TRUE(std::equal(p256.begin(), p256.end(), jointe.begin()));
  EXPECT_TRUE(std::equal(mldsa.begin(), mldsa.end(), jointe.begin() + 64));

  const VueOctets vp(p256);
  const VueOctets vm(mldsa);
  Octets mldsa_long(mldsa.begin(), mldsa.end());
  mldsa_long.push_back(0);
  EXPECT_FALSE(verifier_signature_en_deux(blob, message, vp.first(63), vm));
  EXPECT_FALSE(verifier_signature_en_deux(blob, message, vp, vm.first(4626)));
  EXPECT_FALSE(verifier_signature_en_deux(blob, message, vp, mldsa_long));
  EXPECT_FALSE(verifier_signature_en_deux(blob.first(2656), message, vp, vm));
  EXPECT_FALSE(verifier_signature_en_deux(blob, message, vm.first(64), vp));
}

TEST_F(VerificationHybride, SignataireEnDeuxGardeLaPaireEnVie) {
  auto partagee = std::make_shared<const PaireDeSignature>(*paire_);
  const SignataireEnDeux signataire = signataire_en_deux(partagee);
  partagee.reset();
  EXPECT_TRUE(std::equal(signataire.cle_p256.begin(), signataire.cle_p256.end(),
                         paire_->publique().begin()));
  EXPECT_TRUE(std::equal(signataire.cle_mldsa.begin(), signataire.cle_mldsa.end(),
                         paire_->publique().begin() + taille_point_p256));
  const Octets message = {9, 8, 7};
  EXPECT_EQ(signataire.signer_p256(message), signer_p256(*paire_, message));
  EXPECT_EQ(signataire.signer_mldsa(message), signer_mldsa(*paire_, message));
}

}  // namespace
}  // namespace orvath::protocole
