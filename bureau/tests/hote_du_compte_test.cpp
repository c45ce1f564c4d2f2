// The account's host on this device: its sealed vault over the secrets
// folder and the device's signing keys, sealed to the device key.

#include <gtest/gtest.h>

#include "bureau/coeur/hote_du_compte.hpp"
#include "bureau/coeur/secret_scelle.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/signature.hpp"

namespace orvath::bureau {
namespace {

class HoteDuCompteTest : public ::testing::Test {
 protected:
  std::shared_ptr<const DossiersDuCompte> dossiers(const protocole::Cle32& cle) const {
    auto d = std::make_shared<DossiersDuCompte>();
    d->donnees = dossier.chemin();
    d->secrets = dossier.chemin() / "secrets";
    d->cle = cle;
    return d;
  }

  essai::DossierTemporaire dossier;
  protocole::Cle32 cle = protocole::tirer_cle();
  HoteDuCompte hote{dossiers(cle)};

  void SetUp() override { std::filesystem::create_directories(dossier.chemin() / "secrets"); }
};

TEST_F(HoteDuCompteTest, CoffreScelleAvecLaCleDeLAppareil) {
  EXPECT_EQ(hote.lire_secret("partage").value(), std::optional<std::string>());
  const std::string secret = std::string("identité \0 et octets", 21);
  ASSERT_TRUE(hote.ecrire_secret("partage", secret));
  EXPECT_EQ(hote.lire_secret("partage").value(), std::optional<std::string>(secret));

  // On disk: sealed in the start's layout, owner-only, no temporary left.
  const auto chemin = dossier.chemin() / "secrets/partage";
  EXPECT_EQ(essai::mode_de(chemin), 0600u);
  EXPECT_EQ(essai::lire_fichier(chemin).find("identité"), std::string::npos);
  auto ouvert = lire_secret_scelle(dossier.chemin() / "secrets", cle, "partage");
  ASSERT_TRUE(ouvert && *ouvert);
  EXPECT_EQ(std::string((*ouvert)->begin(), (*ouvert)->end()), secret);
  std::size_t entrees = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dossier.chemin() / "secrets")) ++entrees;
  EXPECT_EQ(entrees, 1u);

  // Rewritten whole.
  ASSERT_TRUE(hote.ecrire_secret("partage", "court"));
  EXPECT_EQ(hote.lire_secret("partage").value(), std::optional<std::string>("court"));

  // Another device key does not open it: an error, never an absent entry.
  HoteDuCompte autre(dossiers(protocole::tirer_cle()));
  auto illisible = autre.lire_secret("partage");
  ASSERT_FALSE(illisible);
  EXPECT_EQ(illisible.error(), "le secret « partage » ne s'ouvre pas avec la clé de cet appareil");
}

TEST_F(HoteDuCompteTest, NomsRefuses) {
  for (const std::string_view nom : {"", "../cle", "a/b", ".enveloppe", "nom avec espace"}) {
    EXPECT_FALSE(hote.ecrire_secret(nom, "x")) << nom;
    EXPECT_FALSE(hote.lire_secret(nom)) << nom;
  }
  EXPECT_FALSE(std::filesystem::exists(dossier.chemin() / "cle"));
  EXPECT_TRUE(nom_de_secret_valide("callTokens"));
  EXPECT_TRUE(nom_de_secret_valide("a-b_9"));
  EXPECT_FALSE(nom_de_secret_valide(std::string(65, 'a')));
}

TEST_F(HoteDuCompteTest, ClesDeSignatureDeLAppareil) {
  auto blobs = hote.creer_cles_appareil();
  ASSERT_TRUE(blobs) << blobs.error();
  auto cles = hote.ouvrir_cles_appareil(blobs->first, blobs->second);
  ASSERT_TRUE(cles) << cles.error();
  ASSERT_EQ(cles->cle_p256.size(), protocole::taille_point_p256);

  // Both halves verify against the public keys the card publishes.
  const std::string message = "zerval1-inscription";
  const protocole::VueOctets m(reinterpret_cast<const std::uint8_t*>(message.data()), message.size());
  auto s1 = cles->signer_p256(m);
  auto s2 = cles->signer_mldsa(m);
  ASSERT_TRUE(s1 && s2);
  protocole::Octets blob = cles->cle_p256;
  blob.insert(blob.end(), cles->cle_mldsa.begin(), cles->cle_mldsa.end());
  EXPECT_TRUE(protocole::verifier_signature_en_deux(blob, m, *s1, *s2));

  // The same blobs open the same keys again; fresh blobs give other keys.
  auto encore = hote.ouvrir_cles_appareil(blobs->first, blobs->second);
  ASSERT_TRUE(encore);
  EXPECT_EQ(encore->cle_p256, cles->cle_p256);
  EXPECT_EQ(encore->cle_mldsa, cles->cle_mldsa);
  auto autres = hote.creer_cles_appareil();
  EXPECT_NE(hote.ouvrir_cles_appareil(autres->first, autres->second)->cle_p256, cles->cle_p256);

  // Swapped blobs, or blobs of another device key, do not open.
  EXPECT_FALSE(hote.ouvrir_cles_appareil(blobs->second, blobs->first));
  HoteDuCompte autre(dossiers(protocole::tirer_cle()));
  auto refus = autre.ouvrir_cles_appareil(blobs->first, blobs->second);
  ASSERT_FALSE(refus);
  EXPECT_EQ(refus.error(), "les clés de signature de cet appareil ne s'ouvrent pas");
}

}  // namespace
}  // namespace orvath::bureau
