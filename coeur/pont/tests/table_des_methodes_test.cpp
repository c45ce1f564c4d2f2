// The method table and its families: every family is inside the table,
// the counts of the families, the classification of names, and the
// allocation-free test of the coding-agent family.

#include "coeur/pont/table_des_methodes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace orvath::coeur::pont {
namespace {

TEST(PontTableDesMethodes, ChaqueFamilleEstDansLaTable) {
  std::set<std::string_view> reunion;
  for (Famille f : toutes_les_familles()) {
    const auto noms = noms_de_la_famille(f);
    EXPECT_FALSE(noms.empty()) << nom_de_famille(f);
    std::set<std::string_view> distincts(noms.begin(), noms.end());
    EXPECT_EQ(distincts.size(), noms.size()) << "nom répété dans " << nom_de_famille(f);
    for (std::string_view nom : noms) {
      EXPECT_TRUE(dans_la_table_des_methodes(nom)) << nom;
      EXPECT_TRUE(dans_la_famille(f, nom)) << nom;
      reunion.insert(nom);
    }
  }
  // The table is exactly the union, each name once, in byte order.
  const auto table = table_des_methodes();
  EXPECT_TRUE(std::is_sorted(table.begin(), table.end()));
  EXPECT_EQ(std::set<std::string_view>(table.begin(), table.end()), reunion);
  EXPECT_EQ(table.size(), reunion.size());
}

TEST(PontTableDesMethodes, LesFamillesOntLeursNoms) {
  struct Cas {
    Famille famille;
    std::size_t taille;
    std::string_view premier;
    std::string_view dernier;
  };
  const Cas cas[] = {
      {Famille::Communautes, 158, "communautes.annuaire", "communautes.sons.reglages.modifier"},
      {Famille::Domaines, 91, "notes.liste", "recherche.ajouterFiltre"},
      {Famille::Mail, 42, "mail.comptes", "mail.chiffrement"},
      {Famille::Ensemble, 45, "compte.supprimer", "apparence.definir"},
      {Famille::Bureau, 29, "ilot.pressePapiers.ajouter", "maj.installer"},
      {Famille::Claude, 24, "claude.son", "claude.arreterAutomatique"},
      {Famille::Annonces, 17, "veyla.aime", "notifications.voip"},
      {Famille::Assistant, 21, "assistant.etat", "modele.essai"},
      {Famille::Propositions, 4, "veyla.proposer", "veyla.oublierProposition"},
      {Famille::Installation, 9, "veyla.etat", "veyla.reseau"},
      {Famille::Migration, 3, "migration.etat", "migration.continuer"},
  };
  for (const auto& c : cas) {
    const auto noms = noms_de_la_famille(c.famille);
    ASSERT_EQ(noms.size(), c.taille) << nom_de_famille(c.famille);
    EXPECT_EQ(noms.front(), c.premier);
    EXPECT_EQ(noms.back(), c.dernier);
  }
}

struct CasDeCategorie {
  std::string_view nom;
  std::optional<Famille> categorie;
};

TEST(PontTableDesMethodes, LaCategorieEstLaPremiereFamilleQuiTientLeNom) {
  const CasDeCategorie cas[] = {
      {"communautes.etat", Famille::Communautes},
      {"tags.masquer", Famille::Communautes},
      {"communautes.membre.appeler", Famille::Appels},
      {"reglages.etat", Famille::Ensemble},
      {"recherche.completion", Famille::Ensemble},
      {"notes.liste", Famille::Domaines},
      {"veyla.aDire", Famille::Annonces},
      {"maj.installer", Famille::Bureau},
      {"messages.envoyer", Famille::Messagerie},
      {"messages.signaler", Famille::Ensemble},
      {"communautes.espacePrive", std::nullopt},
      {"communautes.vocal.parlent", std::nullopt},
      {"Communautes.etat", std::nullopt},
      {"communautes.etat ", std::nullopt},
      {"avatar.index", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(categorie_de_methode(c.nom), c.categorie) << c.nom;
  EXPECT_EQ(code_de_categorie(categorie_de_methode("communautes.fil")), 2);
  EXPECT_NE(code_de_categorie(categorie_de_methode("mail.lire")), 2);
  EXPECT_EQ(code_de_categorie(std::nullopt), 0);
  EXPECT_TRUE(dans_la_famille(Famille::Domaines, "reglages.etat"));
  EXPECT_TRUE(est_nom_du_bureau("avatar.index"));
  EXPECT_FALSE(dans_la_table_des_methodes("avatar.index"));
}

// The length switch of the coding-agent test agrees with its family table,
// and refuses near misses.
TEST(PontTableDesMethodes, LeTestDeLAgentDeCodeSuitSaTable) {
  for (std::string_view nom : noms_de_la_famille(Famille::Claude)) EXPECT_TRUE(est_methode_claude(nom)) << nom;
  for (std::string_view nom : table_des_methodes()) {
    EXPECT_EQ(est_methode_claude(nom), dans_la_famille(Famille::Claude, nom)) << nom;
  }
  for (std::string_view nom : {"claude.jeton.Etat", "claude.jeton.etat ", "claude.", "claude", "claude.reglages",
                               "claude.sessions", " claude.son"}) {
    EXPECT_FALSE(est_methode_claude(nom)) << nom;
  }
}

TEST(PontTableDesMethodes, LesTestsNommesDesFamilles) {
  EXPECT_TRUE(famille_annonces("notes.presences"));
  EXPECT_FALSE(famille_annonces("memoire.etat"));
  EXPECT_TRUE(famille_ilot("traduction.ton"));
  EXPECT_FALSE(famille_ilot("ilot.Calcul"));
  EXPECT_TRUE(est_methode_suite("meteo.apercu"));
  EXPECT_TRUE(est_methode_suite("version.verifier"));
  EXPECT_FALSE(est_methode_suite("notes.liste "));
  EXPECT_TRUE(est_methode_communautes("communautes.sons.reglages.modifier"));
  EXPECT_TRUE(est_lecture_communautes("communautes.relireTout"));
  EXPECT_FALSE(est_lecture_communautes("communautes.creer"));
  for (std::string_view nom : {"communautes.liste", "tags.reglage", "tags.choix"}) {
    EXPECT_TRUE(est_lecture_communautes(nom) && est_methode_communautes(nom)) << nom;
  }
}

}  // namespace
}  // namespace orvath::coeur::pont
