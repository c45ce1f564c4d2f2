// The reception registry seal: layout, binding to the record's name, and the
// record files written and read through the store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "donnees/fichiers.hpp"
#include "donnees/magasin.hpp"
#include "protocole/fournisseur.hpp"
#include "protocole/reception.hpp"

namespace orvath::protocole {
namespace {

namespace fs = std::filesystem;

TEST(SceauReception, DispositionEtTailles) {
  const Cle32 cle = tirer_cle();
  const Nonce nonce = nonce_aleatoire();
  EXPECT_EQ(sceller_reception(cle, octets_du_texte("vide"), {}, nonce).size(), 28u);
  const Octets clair(1000, 0x21);
  const Octets scelle = sceller_reception(cle, octets_du_texte("r"), clair, nonce);
  ASSERT_EQ(scelle.size(), clair.size() + 28);
  EXPECT_TRUE(std::equal(nonce.begin(), nonce.end(), scelle.begin()));
  // The cipher pads nothing: the ciphertext is as long as the record.
  EXPECT_EQ(ouvrir_aes_gcm(cle, nonce, VueOctets(scelle).subspan(12), octets_du_texte("r")), clair);
  EXPECT_NE(nonce_aleatoire(), nonce_aleatoire());
}

TEST(SceauReception, UnSeulOctetDifferentEmpecheLOuverture) {
  const Cle32 cle = tirer_cle();
  const auto nom = octets_du_texte("sessions-0001");
  const Octets clair = {1, 2, 3, 4, 5};
  const Octets scelle = sceller_reception(cle, nom, clair, nonce_aleatoire());
  ASSERT_EQ(ouvrir_valeur_scellee(cle, scelle, nom), clair);
  for (std::size_t i = 0; i < scelle.size(); ++i) {
    Octets altere = scelle;
    altere[i] ^= 0x40;
    EXPECT_FALSE(ouvrir_valeur_scellee(cle, altere, nom)) << i;
  }
  Cle32 autre_cle = cle;
  autre_cle.data()[0] ^= 1;
  EXPECT_FALSE(ouvrir_valeur_scellee(autre_cle, scelle, nom));
  EXPECT_FALSE(ouvrir_valeur_scellee(cle, scelle, octets_du_texte("sessions-0002")));
}

// A local sealer in the store's format: the sealed-file line, then the
// provider's sealed layout under its own key.
class SceauDeTest final : public donnees::Sceau {
 public:
  bool est_scelle(std::span<const std::uint8_t> octets) const override {
    return donnees::commence_par_la_ligne_scellee(octets);
  }
  std::expected<std::vector<std::uint8_t>, std::string> sceller(
      std::span<const std::uint8_t> octets) override {
    Octets sortie(donnees::LIGNE_SCELLEE.begin(), donnees::LIGNE_SCELLEE.end());
    const Octets scelle = *sceller_aes_gcm(cle_, nonce_aleatoire(), octets, {});
    sortie.insert(sortie.end(), scelle.begin(), scelle.end());
    return sortie;
  }
  std::expected<std::vector<std::uint8_t>, std::string> ouvrir(
      std::span<const std::uint8_t> octets) override {
    if (octets.size() < 44) return std::unexpected(std::string("trop court"));
    auto clair = ouvrir_valeur_scellee(cle_, octets.subspan(16), {});
    if (!clair) return std::unexpected(std::string("clé inconnue"));
    return std::move(*clair);
  }
  bool actif() const override { return true; }
  bool concerne(const fs::path&) const override { return true; }

 private:
  Cle32 cle_ = tirer_cle();
};

class EnregistrementScelle : public ::testing::Test {
 protected:
  void SetUp() override {
    dossier_ = fs::temp_directory_path() /
               ("orvath-reception-" + en_hexa(VueOctets(tirer_cle()).first(8)));
  }
  void TearDown() override { fs::remove_all(dossier_); }

  Octets lire(const fs::path& chemin) { return *donnees::lire_octets_fichier(chemin); }
  void ecrire(const fs::path& chemin, const Octets& octets) {
    ASSERT_TRUE(donnees::ecrire_octets_fichier(chemin, octets).has_value());
  }

  fs::path dossier_;
  Cle32 cle_ = tirer_cle();
  donnees::Magasin sans_sceau_;
};

TEST_F(EnregistrementScelle, EcritureEtRelecture) {
  const Octets clair = {'e', 't', 'a', 't'};
  ASSERT_TRUE(ecrire_enregistrement_scelle(dossier_, "boites/b1/etat", cle_, clair).has_value());
  const fs::path chemin = dossier_ / "boites" / "b1" / "etat";
  EXPECT_EQ(lire(chemin).size(), clair.size() + 28);
  EXPECT_EQ(lire_enregistrement_scelle(dossier_, "boites/b1/etat", cle_, sans_sceau_), clair);
  // Rewriting draws a new nonce.
  const Octets avant = lire(chemin);
  ASSERT_TRUE(ecrire_enregistrement_scelle(dossier_, "boites/b1/etat", cle_, clair).has_value());
  EXPECT_NE(lire(chemin), avant);
}

TEST_F(EnregistrementScelle, EchecsIllisibleEtRefuse) {
  const Octets clair = {9, 9, 9};
  ASSERT_TRUE(ecrire_enregistrement_scelle(dossier_, "a", cle_, clair).has_value());
  EXPECT_EQ(lire_enregistrement_scelle(dossier_, "absent", cle_, sans_sceau_).error(),
            ErreurReception::Illisible);

  // A record copied under another name no longer opens.
  fs::copy_file(dossier_ / "a", dossier_ / "b");
  EXPECT_EQ(lire_enregistrement_scelle(dossier_, "b", cle_, sans_sceau_).error(),
            ErreurReception::Refuse);
  EXPECT_EQ(lire_enregistrement_scelle(dossier_, "a", tirer_cle(), sans_sceau_).error(),
            ErreurReception::Refuse);
  ecrire(dossier_ / "court", Octets(27, 0));
  EXPECT_EQ(lire_enregistrement_scelle(dossier_, "court", cle_, sans_sceau_).error(),
            ErreurReception::Refuse);
}

TEST_F(EnregistrementScelle, FichierScelleLocalementOuvertParLeSceauDuMagasin) {
  auto sceau = std::make_shared<SceauDeTest>();
  donnees::Magasin magasin(sceau);
  const Octets clair = {'x', 'y'};
  ASSERT_TRUE(ecrire_enregistrement_scelle(dossier_, "r", cle_, clair).has_value());
  const fs::path chemin = dossier_ / "r";
  ecrire(chemin, *sceau->sceller(lire(chemin)));
  EXPECT_EQ(lire_enregistrement_scelle(dossier_, "r", cle_, magasin), clair);
  // Without the store's sealer the same file is refused, not read as plain.
  EXPECT_EQ(lire_enregistrement_scelle(dossier_, "r", cle_, sans_sceau_).error(),
            ErreurReception::Refuse);
  // A sealed local file that the sealer cannot open is unreadable.
  donnees::Magasin autre(std::make_shared<SceauDeTest>());
  EXPECT_EQ(lire_enregistrement_scelle(dossier_, "r", cle_, autre).error(),
            ErreurReception::Illisible);
}

TEST_F(EnregistrementScelle, NomsQuiSortiraientDuDossierRefuses) {
  fs::create_directories(dossier_ / "registre");
  const fs::path registre = dossier_ / "registre";
  for (std::string_view nom : {"", "/etc/x", "../dehors", "a/../../dehors", "a/"}) {
    const auto ecrit = ecrire_enregistrement_scelle(registre, nom, cle_, Octets{1});
    ASSERT_FALSE(ecrit.has_value()) << nom;
    EXPECT_EQ(ecrit.error(), "nom d'enregistrement invalide");
    EXPECT_EQ(lire_enregistrement_scelle(registre, nom, cle_, sans_sceau_).error(),
              ErreurReception::Illisible);
  }
  EXPECT_FALSE(fs::exists(dossier_ / "dehors"));
}

TEST_F(EnregistrementScelle, EcritureImpossibleDonneLeTexteDeLErreur) {
  // A file stands where the record's folder should be.
  ecrire(dossier_ / "bloque", Octets{1});
  const auto ecrit = ecrire_enregistrement_scelle(dossier_, "bloque/r", cle_, Octets{1});
  ASSERT_FALSE(ecrit.has_value());
  EXPECT_FALSE(ecrit.error().empty());
}

}  // namespace
}  // namespace orvath::protocole
