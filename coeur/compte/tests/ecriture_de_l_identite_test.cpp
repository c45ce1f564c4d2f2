// The identity step: when the vault's record is written, which file key it
// keeps, and its refusals.

#include <gtest/gtest.h>

#include <map>

#include "coeur/compte/ecriture_de_l_identite.hpp"
#include "coeur/messagerie/tests/hote_de_test.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "protocole/aleatoire.hpp"

namespace orvath::coeur::compte {
namespace {

using messagerie::ErreurDeMessagerie;

// A vault in memory that counts its writes.
class HoteDEssai final : public messagerie::HoteDeLAppareil {
 public:
  std::map<std::string, std::string, std::less<>> coffre;
  std::vector<std::string> lignes;
  int ecritures = 0;
  bool lecture_en_panne = false;
  bool ecriture_en_panne = false;

  std::expected<std::optional<std::string>, std::string> lire_secret(std::string_view nom) override {
    if (lecture_en_panne) return std::unexpected("coffre fermé");
    auto it = coffre.find(nom);
    if (it == coffre.end()) return std::optional<std::string>();
    return it->second;
  }
  std::expected<void, std::string> ecrire_secret(std::string_view nom, std::string_view texte) override {
    ++ecritures;
    if (ecriture_en_panne) return std::unexpected("coffre plein");
    coffre[std::string(nom)] = std::string(texte);
    return {};
  }
  std::expected<std::pair<protocole::OctetsSecrets, protocole::OctetsSecrets>, std::string> creer_cles_appareil()
      override {
    return std::unexpected("inutile ici");
  }
  std::expected<messagerie::ClesDeLAppareil, std::string> ouvrir_cles_appareil(protocole::VueOctets blob,
                                                                             protocole::VueOctets) override {
    if (blob.size() != 64) return std::unexpected("blob illisible");
    return messagerie::cles_de_la_paire(messagerie::essais::HoteDeTest::paire(blob));
  }
  void journaliser(std::string ligne) override { lignes.push_back(std::move(ligne)); }
};

class EcritureDeLIdentite : public ::testing::Test {
 protected:
  EcritureDeLIdentite() {
    carte.numero = protocole::Octets(16, 3);
    carte.boite = protocole::Octets(32, 4);
    carte.nom = "portable";
    carte.blob_signature = protocole::OctetsSecrets(64, 5);
    carte.blob_quantique = protocole::OctetsSecrets{6};
    const auto graine = protocole::generer_cles_kem_hybride();
    carte.accord = protocole::secret_depuis(graine);
  }

  EntreesDeLIdentite entrees(std::string relais = "http://127.0.0.1:1") {
    EntreesDeLIdentite e;
    e.dossier = dossier.chemin();
    e.identite = protocole::Octets(32, 9);
    e.carte = carte;
    e.relais = {std::move(relais), protocole::Octets(1600, 1)};
    e.magasin = std::make_shared<donnees::Magasin>();
    e.tirer = [this](std::span<std::uint8_t> s) {
      ++tirages;
      protocole::tirer_octets(s);
    };
    return e;
  }

  std::optional<IdentiteCompte> stockee() {
    auto lu = identite_du_coffre(*hote);
    return lu ? *lu : std::nullopt;
  }

  std::shared_ptr<HoteDEssai> hote = std::make_shared<HoteDEssai>();
  PlateformeDuCompte plateforme{hote, [] { return std::vector<std::string>{"pas un uuid"}; }};
  messagerie::CarteAppareil carte;
  orvath::essais::DossierTemporaire dossier;
  int tirages = 0;
};

TEST_F(EcritureDeLIdentite, PremierEtSecondDemarrage) {
  auto ouvert = ecrire_identite(plateforme, entrees());
  ASSERT_TRUE(ouvert) << messagerie::texte_de_l_erreur(ouvert.error());
  EXPECT_EQ(hote->ecritures, 1);
  EXPECT_EQ(tirages, 1);
  auto r = stockee();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->cle_de_fichier.size(), 32u);
  EXPECT_EQ(r->identite, protocole::Octets(32, 9));
  EXPECT_EQ(r->appareil.signature.size(), protocole::taille_blob_public);
  EXPECT_EQ(r->appareil.accord, protocole::Octets(ouvert->accord->publique().begin(), ouvert->accord->publique().end()));
  EXPECT_EQ(r->appareil.accord.size(), 1600u);
  EXPECT_EQ(r->accord, carte.accord);
  EXPECT_EQ(r->relais, "http://127.0.0.1:1");
  EXPECT_EQ(r->blob_signature, carte.blob_signature);
  EXPECT_FALSE(r->accord_precedent);
  EXPECT_EQ(hote->coffre["partage"].find("previousAgreement"), std::string::npos);
  EXPECT_FALSE(ouvert->accord_precedent);
  EXPECT_TRUE(std::filesystem::is_directory(dossier.chemin() / "recus"));
  // The registry is keyed with the record's file key.
  EXPECT_EQ(protocole::Octets(ouvert->registre->cle().vue().begin(), ouvert->registre->cle().vue().end()),
            protocole::Octets(r->cle_de_fichier.begin(), r->cle_de_fichier.end()));

  // Unchanged keys and relay: nothing is written, nothing drawn.
  ASSERT_TRUE(ecrire_identite(plateforme, entrees()));
  EXPECT_EQ(hote->ecritures, 1);
  EXPECT_EQ(tirages, 1);

  // Only the relay address changes: rewritten, with the same file key.
  ASSERT_TRUE(ecrire_identite(plateforme, entrees("http://localhost:2")));
  EXPECT_EQ(hote->ecritures, 2);
  EXPECT_EQ(stockee()->relais, "http://localhost:2");
  EXPECT_EQ(stockee()->cle_de_fichier, r->cle_de_fichier);

  // A previous agreement of 96 bytes is kept and opened; one of another
  // length is written but gives no key.
  carte.accord_precedent = protocole::secret_depuis(protocole::generer_cles_kem_hybride());
  auto avec_precedent = ecrire_identite(plateforme, entrees("http://localhost:2"));
  ASSERT_TRUE(avec_precedent);
  EXPECT_TRUE(avec_precedent->accord_precedent);
  EXPECT_EQ(stockee()->accord_precedent, carte.accord_precedent);
  carte.accord_precedent = protocole::OctetsSecrets(95, 1);
  auto court = ecrire_identite(plateforme, entrees("http://localhost:2"));
  ASSERT_TRUE(court);
  EXPECT_FALSE(court->accord_precedent);
}

TEST_F(EcritureDeLIdentite, RegistreSansIdentiteRefuse) {
  // A registry exists, sealed under a key the vault lost: no new key.
  std::filesystem::create_directories(dossier.chemin() / "reception");
  auto ouvert = ecrire_identite(plateforme, entrees());
  ASSERT_FALSE(ouvert);
  EXPECT_TRUE(std::holds_alternative<ErreurDeMessagerie::Introuvable>(ouvert.error().genre));
  EXPECT_EQ(hote->ecritures, 0);
  EXPECT_EQ(tirages, 0);
}

TEST_F(EcritureDeLIdentite, RefusEtEchecs) {
  // An agreement seed of another length: the key error.
  carte.accord = protocole::OctetsSecrets(95, 1);
  auto mauvaise_graine = ecrire_identite(plateforme, entrees());
  ASSERT_FALSE(mauvaise_graine);
  EXPECT_TRUE(std::holds_alternative<ErreurDeMessagerie::Identite>(mauvaise_graine.error().genre));
  carte.accord = protocole::secret_depuis(protocole::generer_cles_kem_hybride());

  // Blobs the host cannot open: its own error, unchanged.
  carte.blob_signature = protocole::OctetsSecrets(3, 1);
  auto blob = ecrire_identite(plateforme, entrees());
  ASSERT_FALSE(blob);
  EXPECT_EQ(std::get<ErreurDeMessagerie::Plateforme>(blob.error().genre).texte, "blob illisible");
  carte.blob_signature = protocole::OctetsSecrets(64, 5);

  // A vault that cannot be read: nothing is written over it.
  hote->lecture_en_panne = true;
  auto fermee = ecrire_identite(plateforme, entrees());
  ASSERT_FALSE(fermee);
  EXPECT_TRUE(std::holds_alternative<ErreurDeMessagerie::Verrouillee>(fermee.error().genre));
  EXPECT_EQ(hote->ecritures, 0);
  hote->lecture_en_panne = false;

  // A refused write is journaled and the opening goes on.
  hote->ecriture_en_panne = true;
  ASSERT_TRUE(ecrire_identite(plateforme, entrees()));
  ASSERT_EQ(hote->lignes.size(), 1u);
  EXPECT_EQ(hote->lignes[0], "partage n'a pas pu être écrit dans le coffre : coffre plein");
  hote->ecriture_en_panne = false;

  // A stored file key of another length: the key error.
  IdentiteCompte abimee = *[&] {
    EXPECT_TRUE(ecrire_identite(plateforme, entrees()));
    return stockee();
  }();
  abimee.cle_de_fichier.resize(31);
  auto octets = ecrire_identite_compte(abimee);
  hote->coffre["partage"] = std::string(octets->begin(), octets->end());
  auto cle_courte = ecrire_identite(plateforme, entrees());
  ASSERT_FALSE(cle_courte);
  EXPECT_TRUE(std::holds_alternative<ErreurDeMessagerie::Identite>(cle_courte.error().genre));

  // An undecodable record is journaled and counts as none.
  hote->coffre["partage"] = "{";
  hote->lignes.clear();
  EXPECT_FALSE(stockee());
  ASSERT_EQ(hote->lignes.size(), 1u);
  EXPECT_TRUE(hote->lignes[0].starts_with("partage n'a pas pu être décodé : ")) << hote->lignes[0];
}

}  // namespace
}  // namespace orvath::coeur::compte
