// The application start's steps without window: folders, secrets folder,
// device key, log file, the account's sealed secret, and the test relay.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "bureau/demarrage.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "protocole/aead.hpp"

namespace orvath::bureau {
namespace {

using essai::DossierTemporaire;

class PreparationDuCompteTest : public ::testing::Test {
 protected:
  OptionsDeDemarrage options() const {
    OptionsDeDemarrage o;
    o.donnees = (dossier / "donnees").string();
    return o;
  }
  std::filesystem::path secrets() const { return dossier / "donnees/secrets"; }

  // Seals `clair` with the key of the custom folder, as the account's
  // secrets are sealed.
  void sceller(std::string_view nom, std::string_view clair) const {
    const std::string cle = essai::lire_fichier(secrets() / ".enveloppe");
    ASSERT_EQ(cle.size(), 32u);
    const protocole::Nonce nonce{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const auto scelle = protocole::sceller_aes_gcm(
        {reinterpret_cast<const std::uint8_t*>(cle.data()), cle.size()}, nonce,
        {reinterpret_cast<const std::uint8_t*>(clair.data()), clair.size()}, {});
    ASSERT_TRUE(scelle);
    essai::ecrire_fichier(secrets() / nom, std::string(scelle->begin(), scelle->end()));
  }

  DossierTemporaire dossier;
};

TEST_F(PreparationDuCompteTest, DossierPersonnaliseNeuf) {
  const PreparationDuCompte p = preparer_le_compte(options(), {});
  ASSERT_FALSE(p.erreur) << *p.erreur;
  ASSERT_TRUE(p.dossiers);
  EXPECT_EQ(p.dossiers->donnees, dossier / "donnees");
  EXPECT_EQ(p.dossiers->zerval, dossier / "donnees/Zerval");
  EXPECT_EQ(p.dossiers->journal, dossier / "donnees/orvath.log");
  EXPECT_EQ(p.dossiers->secrets, secrets());
  EXPECT_TRUE(p.dossiers->personnalise);
  ASSERT_TRUE(p.dossiers->journal_ouvert);
  EXPECT_EQ(::fcntl(p.dossiers->journal_ouvert->fd(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  EXPECT_EQ(::fcntl(p.dossiers->journal_ouvert->fd(), F_GETFL) & O_APPEND, O_APPEND);
  EXPECT_EQ(p.presence.genre, PresenceDuCompte::Genre::absent);
  EXPECT_EQ(essai::mode_de(secrets()), 0700u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.dossiers->cle.data()), 32),
            essai::lire_fichier(secrets() / ".enveloppe"));
  ASSERT_NE(dossier_donnees_demande(), nullptr);
  ASSERT_NE(dossier_des_donnees(), nullptr);
}

TEST_F(PreparationDuCompteTest, SecretDuCompte) {
  ASSERT_FALSE(preparer_le_compte(options(), {}).erreur);
  sceller("entropy", "seize octets ici");
  EXPECT_EQ(preparer_le_compte(options(), {}).presence.genre, PresenceDuCompte::Genre::present);

  essai::ecrire_fichier(secrets() / "entropy", std::string(27, 'x'));
  const PreparationDuCompte court = preparer_le_compte(options(), {});
  EXPECT_EQ(court.presence.genre, PresenceDuCompte::Genre::illisible);
  EXPECT_EQ(court.presence.erreur, "le secret entropy ne s'ouvre pas");

  essai::ecrire_fichier(secrets() / "entropy", std::string(60, 'x'));
  const PreparationDuCompte faux = preparer_le_compte(options(), {});
  EXPECT_EQ(faux.presence.genre, PresenceDuCompte::Genre::illisible);
  EXPECT_EQ(faux.presence.erreur, "le secret entropy ne s'ouvre pas");
  EXPECT_FALSE(faux.erreur) << "the start itself went through; the account stays closed";
}

TEST_F(PreparationDuCompteTest, DossierDesSecretsRefermeSeulementSIlEstOuvert) {
  std::filesystem::create_directories(secrets());
  std::filesystem::permissions(secrets(), std::filesystem::perms(0750));
  ASSERT_FALSE(preparer_le_compte(options(), {}).erreur);
  EXPECT_EQ(essai::mode_de(secrets()), 0700u);
  // A stricter folder is left as it is.
  std::filesystem::permissions(secrets(), std::filesystem::perms(0500));
  (void)preparer_le_compte(options(), {});
  EXPECT_EQ(essai::mode_de(secrets()), 0500u);
  std::filesystem::permissions(secrets(), std::filesystem::perms(0700));
}

TEST_F(PreparationDuCompteTest, EchecsDuDemarrage) {
  const PreparationDuCompte sans_maison = preparer_le_compte({}, {std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(sans_maison.erreur, texte_sans_dossier_personnel);
  EXPECT_FALSE(sans_maison.dossiers);

  // A file where the secrets folder should be.
  std::filesystem::create_directories(dossier / "donnees");
  essai::ecrire_fichier(secrets(), "");
  const PreparationDuCompte fichier = preparer_le_compte(options(), {});
  ASSERT_TRUE(fichier.erreur);
  EXPECT_TRUE(fichier.erreur->starts_with("le dossier des secrets : ")) << *fichier.erreur;

  std::filesystem::remove(secrets());
  std::filesystem::create_directories(secrets());
  essai::ecrire_fichier(secrets() / ".enveloppe", std::string(31, 'k'));
  const PreparationDuCompte cle = preparer_le_compte(options(), {});
  EXPECT_EQ(cle.erreur, texte_fichier_de_cle_abime);
  EXPECT_FALSE(cle.dossiers);
}

TEST(RelaisDEssai, Verification) {
  struct Cas {
    std::string adresse;
    std::string cle;
    std::optional<std::string_view> erreur;
  };
  const std::string_view pas_local = texte_relais_pas_local;
  const std::string_view illisible = texte_cle_du_relais_illisible;
  const Cas cas[] = {
      {"http://127.0.0.1:8080", "QUFB", std::nullopt},
      {"https://localhost:8443/r", " QUFB\n", std::nullopt},
      {"localhost/x", "QUFB", std::nullopt},
      {"127.0.0.1", "", std::nullopt},
      {"http://127.0.0.1:8080/", "QUFB", std::nullopt},
      {"http://u:p@localhost:8080", "QUFB", std::nullopt},
      {"https://http://localhost", "QUFB", pas_local},
      {"http://127.0.0.2:8080", "QUFB", pas_local},
      // The host that requests would reach, not the text's start.
      {"http://localhost:1@127.0.0.2:8080", "QUFB", pas_local},
      {"http://127.0.0.1@relais.example", "QUFB", pas_local},
      {"http://http://https://https://localhost", "QUFB", pas_local},
      {"localhost@relais.example/x", "QUFB", pas_local},
      {"ftp://localhost", "QUFB", pas_local},
      {"file:///localhost", "QUFB", pas_local},
      {"http://local host", "QUFB", pas_local},
      {"", "QUFB", pas_local},
      {"http://LOCALHOST", "QUFB", pas_local},
      {"http://[::1]:8080", "QUFB", pas_local},
      {"http://localhost.example", "QUFB", pas_local},
      {"http://localhost", "QUF", illisible},
      {"http://localhost", "QUFB=", illisible},
      {"http://localhost", "QQ", illisible},
      {"http://localhost", "QR==", illisible},  // bits beyond the byte
      {"http://localhost", "QU FB", illisible},
  };
  for (const Cas& c : cas) {
    const auto verifie = verifier_relais_d_essai(std::pair{c.adresse, c.cle});
    if (c.erreur) {
      ASSERT_FALSE(verifie) << c.adresse << " " << c.cle;
      EXPECT_EQ(verifie.error(), *c.erreur);
    } else {
      ASSERT_TRUE(verifie) << c.adresse << " " << c.cle;
      ASSERT_TRUE(*verifie);
      EXPECT_EQ((*verifie)->adresse, c.adresse);
    }
  }
  EXPECT_EQ(hote_du_relais("http://localhost:1@127.0.0.2:8080"), "127.0.0.2");
  EXPECT_EQ(hote_du_relais("127.0.0.1:9"), "127.0.0.1");
  EXPECT_EQ((*verifier_relais_d_essai(std::pair{std::string("http://localhost"), std::string(" QUFB ")}))->cle,
            (std::vector<std::uint8_t>{'A', 'A', 'A'}));
  const auto absent = verifier_relais_d_essai(std::nullopt);
  ASSERT_TRUE(absent);
  EXPECT_FALSE(*absent);
}

}  // namespace
}  // namespace orvath::bureau
