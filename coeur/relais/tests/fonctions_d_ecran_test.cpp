// The three small screen functions: percentage label, room choices, table
// cell commit.

#include <gtest/gtest.h>

#include "coeur/relais/choix_de_salons.hpp"
#include "coeur/relais/etiquette_pourcentage.hpp"
#include "coeur/relais/valider_cellule_de_tableau.hpp"

namespace orvath::coeur::relais {
namespace {

using donnees::ValeurRequete;

TEST(EtiquettePourcentage, ArrondiLoinDeZero) {
  struct Cas {
    double x;
    const char* texte;
  };
  for (const auto& c : {Cas{0.5, "50 %"}, Cas{0.125, "13 %"}, Cas{0, "0 %"}, Cas{1, "100 %"}, Cas{-0.125, "-13 %"},
                        Cas{-0.001, "0 %"}, Cas{2.5, "250 %"}, Cas{0.994, "99 %"}}) {
    EXPECT_EQ(etiquette_pourcentage(c.x), c.texte) << c.x;
  }
}

TEST(ChoixDeSalons, AucunPuisLesSalons) {
  const auto objet = *donnees::lire_json_general(
      R"({"salonsTexte":[{"id":"a","nom":"général"},{"nom":"sans id"},{"id":3,"nom":7}],"salonsVocaux":{}})");
  EXPECT_EQ(choix_de_salons(objet, "salonsTexte", true),
            (std::vector<ChoixDeSalon>{{"", "Aucun"}, {"a", "# général"}, {"", "# sans id"}, {"", "# "}}));
  EXPECT_EQ(choix_de_salons(objet, "salonsTexte", false)[1], (ChoixDeSalon{"a", "général"}));
  EXPECT_EQ(choix_de_salons(objet, "salonsVocaux", false), (std::vector<ChoixDeSalon>{{"", "Aucun"}}));
  EXPECT_EQ(choix_de_salons(objet, "absent", false), (std::vector<ChoixDeSalon>{{"", "Aucun"}}));
}

TEST(CelluleDeTableau, SeulLaValidationEnvoie) {
  std::vector<std::pair<std::string, std::string>> envois;
  const EnvoiSansReponse envoyer = [&](std::string_view nom, ValeurRequete arguments) {
    envois.emplace_back(std::string(nom), donnees::ecrire_json_compact(arguments));
  };
  const CelluleDeTableau cellule{"n1", 2, 3, 4};
  for (auto genre : {GenreEvenementDeSaisie::Modifiee, GenreEvenementDeSaisie::Focalisee, GenreEvenementDeSaisie::Quittee}) {
    valider_cellule_de_tableau(cellule, genre, "x", envoyer);
  }
  EXPECT_TRUE(envois.empty());
  valider_cellule_de_tableau(cellule, GenreEvenementDeSaisie::Validee, "prix", envoyer);
  ASSERT_EQ(envois.size(), 1u);
  EXPECT_EQ(envois[0].first, "notes.tableau");
  EXPECT_EQ(envois[0].second, R"({"id":"n1","action":"cellule","ligne":2,"rangee":3,"colonne":4,"texte":"prix"})");
}

}  // namespace
}  // namespace orvath::coeur::relais
