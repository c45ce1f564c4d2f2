// Ordering of the app-state events by their step numbers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coeur/etape_nouvelle.hpp"
#include "coeur/etat_du_maitre.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur {
namespace {

struct Evenement {
  const char* arguments;
  bool applique;
  std::int64_t derniere_etape;
};

struct Suite {
  const char* nom;
  std::vector<Evenement> evenements;
};

TEST(EtapeNouvelle, SeuleUneEtapePlusRecenteSAppliqueEtLesAutresPassent) {
  const Suite suites[] = {
      {"zéro d'abord", {{R"({"etape":0})", false, 0}, {R"({"etape":1})", true, 1}}},
      {"en retard", {{R"({"etape":5})", true, 5}, {R"({"etape":3})", false, 5}, {R"({"etape":6})", true, 6}}},
      {"la même deux fois", {{R"({"etape":4})", true, 4}, {R"({"etape":4})", false, 4}}},
      {"sans étape ou d'un autre genre",
       {{R"({"etape":3})", true, 3},
        {R"({})", true, 3},
        {R"({"etape":2.5})", true, 3},
        {R"({"etape":"7"})", true, 3},
        {R"({"etape":null})", true, 3},
        {R"({"etape":18446744073709551615})", true, 3},
        {R"([1])", true, 3},
        {R"("etape")", true, 3}}},
      {"négative", {{R"({"etape":-4})", false, 0}}},
      {"regard après premier plan", {{R"({"etape":10,"devant":true})", true, 10}, {R"({"etape":9})", false, 10}}},
      {"bornes", {{R"({"etape":9223372036854775807})", true, 9223372036854775807}, {R"({"etape":1})", false, 9223372036854775807}}},
  };
  for (const Suite& suite : suites) {
    SCOPED_TRACE(suite.nom);
    CelluleDuMaitre cellule{EtatDuMaitre{}};
    for (const Evenement& e : suite.evenements) {
      auto arguments = donnees::lire_json_general(e.arguments);
      ASSERT_TRUE(arguments.has_value()) << e.arguments;
      EXPECT_EQ(etape_nouvelle(cellule, *arguments), e.applique) << e.arguments;
      EXPECT_EQ(cellule.emprunter()->derniere_etape, e.derniere_etape) << e.arguments;
    }
  }
}

}  // namespace
}  // namespace orvath::coeur
