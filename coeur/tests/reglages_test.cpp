// The settings table: loading at build, the sealed binary property-list
// save, reloads before a save, and the saves that must give up.
#include "coeur/reglages.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "donnees/magasin.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur {
namespace {

using donnees::DatePlist;
using donnees::EspaceDeReglages;
using donnees::Magasin;
using donnees::TableDesEspaces;
using donnees::ValeurPlist;
using orvath::essais::lire_fichier;
using orvath::essais::DossierTemporaire;
using orvath::essais::octets_de;
using orvath::essais::ecrire_fichier;
using orvath::essais::texte_de;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Seals by prefixing the store's line and reversing the bytes; "loses its
// key" on demand. Enough to see that the save goes through the sealer.
class SceauReversible : public donnees::Sceau {
 public:
  bool cle_perdue = false;

  bool est_scelle(std::span<const std::uint8_t> o) const override {
    return donnees::commence_par_la_ligne_scellee(o);
  }
  std::expected<std::vector<std::uint8_t>, std::string> sceller(std::span<const std::uint8_t> o) override {
    std::vector<std::uint8_t> s(donnees::LIGNE_SCELLEE.begin(), donnees::LIGNE_SCELLEE.end());
    s.insert(s.end(), o.rbegin(), o.rend());
    return s;
  }
  std::expected<std::vector<std::uint8_t>, std::string> ouvrir(std::span<const std::uint8_t> o) override {
    if (cle_perdue) return std::unexpected(std::string("clé perdue"));
    auto corps = o.subspan(16);
    return std::vector<std::uint8_t>(corps.rbegin(), corps.rend());
  }
  bool actif() const override { return true; }
  bool concerne(const std::filesystem::path&) const override { return true; }
};

class TableDeReglagesDuPont : public ::testing::Test {
 protected:
  std::filesystem::path chemin() const { return dossier_ / "reglages.plist"; }

  // What the file holds, opened and decoded.
  TableDesEspaces sur_disque() {
    auto lu = magasin_->lire_fichier(chemin());
    EXPECT_TRUE(lu.est_lu());
    auto racine = donnees::decoder_plist(lu.contenu);
    EXPECT_TRUE(racine) << racine.error();
    return donnees::table_des_reglages(*racine).value();
  }

  void poser(const TableDesEspaces& table) {
    ASSERT_TRUE(magasin_->ecrire_fichier(
        donnees::encoder_plist(donnees::valeur_des_reglages(table)), chemin(), false));
  }

  DossierTemporaire dossier_;
  std::shared_ptr<SceauReversible> sceau_ = std::make_shared<SceauReversible>();
  std::shared_ptr<Magasin> magasin_ = std::make_shared<Magasin>(sceau_);
};

TEST_F(TableDeReglagesDuPont, ChargeLeFichierEtEnregistreScelle) {
  poser({{"interface", {{"theme", "sombre"}}}});
  Reglages reglages(chemin(), magasin_);
  EXPECT_EQ(reglages.valeur("interface", "theme"), ValeurPlist("sombre"));
  EXPECT_EQ(reglages.valeur("interface", "absent"), std::nullopt);
  EXPECT_EQ(reglages.valeur("absent", "theme"), std::nullopt);

  reglages.definir("interface", "taille", 14);
  reglages.definir("agenda", "debut", DatePlist{739787415.25});
  reglages.definir("agenda", "jours", ValeurPlist(ValeurPlist::Liste{1, 2, 3}));
  ASSERT_TRUE(reglages.enregistrer());

  const std::string brut = lire_fichier(chemin());
  ASSERT_TRUE(brut.starts_with(donnees::LIGNE_SCELLEE));
  TableDesEspaces attendu = {
      {"agenda", {{"debut", DatePlist{739787415.25}}, {"jours", ValeurPlist(ValeurPlist::Liste{1, 2, 3})}}},
      {"interface", {{"taille", 14}, {"theme", "sombre"}}},
  };
  EXPECT_EQ(sur_disque(), attendu);

  // The layout: domains in key order as the top object 0, one-byte sizes.
  auto lu = magasin_->lire_fichier(chemin());
  const auto& o = lu.contenu;
  ASSERT_GE(o.size(), 40u);
  EXPECT_EQ(std::string(o.begin(), o.begin() + 8), "bplist00");
  EXPECT_EQ(o[8], 0xD2);
  const std::size_t fin = o.size() - 32;
  EXPECT_EQ(std::vector<std::uint8_t>(o.begin() + fin, o.begin() + fin + 6), std::vector<std::uint8_t>(6, 0));
  EXPECT_EQ(o[fin + 6], 1);
  EXPECT_EQ(o[fin + 7], 1);
  EXPECT_EQ(o[fin + 15], 16);  // objects
  EXPECT_EQ(o[fin + 23], 0);   // top object
}

TEST_F(TableDeReglagesDuPont, RelitAvantDEnregistrerQuandLeFichierAChange) {
  poser({{"son", {{"volume", 0.5}}}});
  Reglages reglages(chemin(), magasin_);
  reglages.definir("son", "volume", 0.8);

  // Another device's copy arrives: it adds a key and changes another.
  poser({{"son", {{"volume", 0.1}, {"muet", true}}}, {"carte", {{"zoom", 3}}}});
  reglages.marquer_a_relire();
  ASSERT_TRUE(reglages.enregistrer());
  EXPECT_FALSE(reglages.a_relire());

  TableDesEspaces attendu = {{"carte", {{"zoom", 3}}}, {"son", {{"muet", true}, {"volume", 0.8}}}};
  EXPECT_EQ(sur_disque(), attendu);
  TableDesEspaces instantane = {{"carte", {{"zoom", 3}}}, {"son", {{"muet", true}, {"volume", 0.1}}}};
  EXPECT_EQ(reglages.instantane(), instantane);
}

TEST_F(TableDeReglagesDuPont, UnFichierIllisibleNEstJamaisRemplace) {
  poser({{"son", {{"volume", 0.5}}}});
  sceau_->cle_perdue = true;
  const std::string avant = lire_fichier(chemin());

  Reglages reglages(chemin(), magasin_);
  EXPECT_TRUE(reglages.a_relire());
  reglages.definir("son", "volume", 1.0);
  EXPECT_FALSE(reglages.enregistrer());
  EXPECT_EQ(lire_fichier(chemin()), avant);
  EXPECT_THAT(magasin_->journal(), ElementsAre("reglages.plist n'a pas pu être déchiffré",
                                               "reglages.plist n'a pas pu être déchiffré"));

  // The key is back: the save reloads, merges and writes.
  sceau_->cle_perdue = false;
  ASSERT_TRUE(reglages.enregistrer());
  TableDesEspaces attendu = {{"son", {{"volume", 1.0}}}};
  EXPECT_EQ(sur_disque(), attendu);
}

TEST_F(TableDeReglagesDuPont, UnFichierEndommageEstGardeDeCoteAvantLEnregistrement) {
  ASSERT_TRUE(magasin_->ecrire_fichier(octets_de("bplist00 mais tronqué, sans table des objets"), chemin(), false));
  Reglages reglages(chemin(), magasin_);
  EXPECT_FALSE(reglages.a_relire());
  EXPECT_THAT(magasin_->journal(), ElementsAre("reglages.plist n'a pas pu être décodé : fin de liste invalide"));
  EXPECT_THAT(dossier_.noms(), ElementsAre("reglages.plist.illisible"));

  reglages.definir("interface", "theme", "clair");
  ASSERT_TRUE(reglages.enregistrer());
  EXPECT_THAT(dossier_.noms(), ElementsAre("reglages.plist", "reglages.plist.illisible"));
  TableDesEspaces attendu = {{"interface", {{"theme", "clair"}}}};
  EXPECT_EQ(sur_disque(), attendu);
}

TEST_F(TableDeReglagesDuPont, SansFichierLaTableCommenceVideEtSEnregistre) {
  Reglages reglages(chemin(), magasin_);
  EXPECT_FALSE(reglages.a_relire());
  EXPECT_TRUE(reglages.instantane().empty());
  ASSERT_TRUE(reglages.enregistrer());
  EXPECT_TRUE(sur_disque().empty());
  EXPECT_THAT(magasin_->journal(), IsEmpty());
}


// --- The readers of the account's scope -----------------------------------

struct CasDeBooleen {
  ValeurPlist valeur;
  std::optional<bool> attendu;
};

TEST(LecteursDeReglages, BooleenDuReglage) {
  const CasDeBooleen cas[] = {
      {true, true},
      {false, false},
      {0, false},
      {-3, true},
      {0.0, false},
      {0.25, true},
      {"true", true},
      {"YES", true},
      {"1", true},
      {"False", false},
      {"no", false},
      {"0", false},
      {"oui", std::nullopt},
      {" true", std::nullopt},
      {"", std::nullopt},
      {DatePlist{1.0}, std::nullopt},
      {ValeurPlist(std::vector<std::uint8_t>{1}), std::nullopt},
      {ValeurPlist(ValeurPlist::Liste{true}), std::nullopt},
      {ValeurPlist(ValeurPlist::Dictionnaire{}), std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(booleen_du_reglage(c.valeur), c.attendu) << static_cast<int>(c.valeur.genre());
}

TEST(LecteursDeReglages, TextesDuReglage) {
  using Textes = std::vector<std::string>;
  EXPECT_EQ(textes_du_reglage(ValeurPlist(ValeurPlist::Liste{"a", "b"})), (Textes{"a", "b"}));
  EXPECT_EQ(textes_du_reglage(ValeurPlist(ValeurPlist::Liste{})), Textes{});
  EXPECT_EQ(textes_du_reglage(ValeurPlist(ValeurPlist::Liste{"a", 1})), std::nullopt);
  EXPECT_EQ(textes_du_reglage("a"), std::nullopt);
}

class ReglagesDuCompte : public TableDeReglagesDuPont {};

TEST_F(ReglagesDuCompte, LireEcrireEtPaires) {
  using Paires = std::vector<std::pair<std::string, std::string>>;
  poser({{"orvath",
          {{"zerval-web", true},
           {"annonce", ValeurPlist(ValeurPlist::Dictionnaire{{"b", "deux"}, {"a", "un"}})},
           {"melange", ValeurPlist(ValeurPlist::Dictionnaire{{"a", "un"}, {"b", 2}})},
           {"vide", ValeurPlist(ValeurPlist::Dictionnaire{})},
           {"messagerie-exclusions",
            ValeurPlist(ValeurPlist::Liste{ValeurPlist(std::vector<std::uint8_t>{1, 2}), "pas des octets",
                                           ValeurPlist(std::vector<std::uint8_t>{3})})}}},
         {"autre", {{"zerval-web", false}}}});
  Reglages reglages(chemin(), magasin_);
  EXPECT_EQ(reglages.espace(), "orvath");
  EXPECT_EQ(lire_reglage(reglages, "zerval-web"), ValeurPlist(true));
  EXPECT_EQ(lire_reglage(reglages, "absent"), std::nullopt);

  EXPECT_EQ(paires_du_reglage(reglages, "annonce"), (Paires{{"a", "un"}, {"b", "deux"}}));  // stored by key
  EXPECT_EQ(paires_du_reglage(reglages, "vide"), Paires{});
  EXPECT_EQ(paires_du_reglage(reglages, "melange"), std::nullopt);
  EXPECT_EQ(paires_du_reglage(reglages, "zerval-web"), std::nullopt);
  EXPECT_EQ(paires_du_reglage(reglages, "absent"), std::nullopt);
  EXPECT_EQ(exclusions_de_messagerie(reglages), (EnsembleDOctets{{1, 2}, {3}}));

  // Written and saved; given none, removed and saved.
  ASSERT_TRUE(ecrire_reglage(reglages, "zerval-longueur", ValeurPlist("court")));
  ASSERT_TRUE(ecrire_reglage(reglages, "zerval-web", std::nullopt));
  const auto disque = sur_disque();
  EXPECT_EQ(disque.at("orvath").at("zerval-longueur"), ValeurPlist("court"));
  EXPECT_FALSE(disque.at("orvath").contains("zerval-web"));
  EXPECT_EQ(disque.at("autre").at("zerval-web"), ValeurPlist(false));  // another scope is untouched

  // Another scope reads its own domain.
  Reglages autre(chemin(), magasin_, "autre");
  EXPECT_EQ(lire_reglage(autre, "zerval-web"), ValeurPlist(false));
  EXPECT_TRUE(exclusions_de_messagerie(autre).empty());
}

TEST_F(ReglagesDuCompte, UneEcritureQuiNePeutSEnregistrerLeDit) {
  poser({{"orvath", {{"a", 1}}}});
  sceau_->cle_perdue = true;
  Reglages reglages(chemin(), magasin_);
  EXPECT_FALSE(ecrire_reglage(reglages, "b", ValeurPlist(2)));
  // The value stays in the table for the next save.
  EXPECT_EQ(lire_reglage(reglages, "b"), ValeurPlist(2));
  sceau_->cle_perdue = false;
  EXPECT_TRUE(reglages.enregistrer());
  EXPECT_EQ(sur_disque().at("orvath").size(), 2u);
}

}  // namespace
}  // namespace orvath::coeur
