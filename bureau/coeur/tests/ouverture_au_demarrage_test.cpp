// The account opening of the program start over a started core: the
// outcome it gives for each account state, and its silence once the stop
// is announced.

#include "bureau/coeur/ouverture_au_demarrage.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "bureau/coeur/etat_du_compte.hpp"
#include "bureau/coeur/tests/coeur_ouvrable.hpp"

namespace orvath::bureau {
namespace {

using coeur::compte::SuiviDuCompte;

using essai::CoeurOuvrable;

TEST(OuvertureAuDemarrage, LIssueSuitLEtatDuCompte) {
  {
    CoeurOuvrable coeur([](SuiviDuCompte& s) { s.bloquer("le coffre des secrets ne se lit pas : fermé"); });
    EXPECT_EQ(coeur.ouvrir(), IssueDeLOuverture(std::string(
                                  "Le compte de cet ordinateur ne s'ouvre pas : le coffre des secrets ne se lit pas : fermé")));
  }
  {
    CoeurOuvrable coeur([](SuiviDuCompte& s) { s.sans_compte(); });
    EXPECT_EQ(coeur.ouvrir(), IssueDeLOuverture(SansCompte{}));
  }
  {
    // The messaging closed does not keep the account from opening.
    CoeurOuvrable coeur([](SuiviDuCompte& s) { s.ouvrir("aucun relais n'est réglé, la messagerie reste fermée"); });
    const auto issue = coeur.ouvrir();
    ASSERT_TRUE(issue);
    const auto* hote = std::get_if<std::shared_ptr<ContexteDuCoeur>>(&*issue);
    ASSERT_NE(hote, nullptr);
    EXPECT_EQ((*hote)->maitre, coeur.maitre);
    EXPECT_EQ(coeur.compte->lignes, std::vector<std::string>{"cœur : compte ouvert"});
  }
}

TEST(OuvertureAuDemarrage, RienNeVientUneFoisLArretAnnonce) {
  CoeurOuvrable coeur([](SuiviDuCompte& s) { s.ouvrir(); });
  coeur.arret->annoncer();
  EXPECT_EQ(coeur.ouvrir(), std::nullopt);
}

TEST(OuvertureAuDemarrage, LErreurDUnCompteFermeVientDuProbleme) {
  using donnees::ValeurRequete;
  struct Cas {
    std::optional<ValeurRequete> etat;
    std::optional<std::string> erreur;
  };
  const Cas cas[] = {
      {ValeurRequete::objet({{"phase", ValeurRequete("erreur")}, {"probleme", ValeurRequete("illisible")}}),
       "Le compte de cet ordinateur ne s'ouvre pas : illisible"},
      {ValeurRequete::objet({{"probleme", ValeurRequete("")}}), "Le compte de cet ordinateur ne s'ouvre pas : "},
      {ValeurRequete::objet({{"phase", ValeurRequete("absent")}}), std::nullopt},
      {ValeurRequete::objet({{"probleme", ValeurRequete(3)}, {"erreur", ValeurRequete("x")}}), std::nullopt},
      {ValeurRequete("probleme"), std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(erreur_du_compte_ferme(c.etat), c.erreur) << (c.etat ? donnees::ecrire_json_compact(*c.etat) : "rien");
  }
}

}  // namespace
}  // namespace orvath::bureau
