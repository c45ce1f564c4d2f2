// Labels and durations of call entries.
#include <gtest/gtest.h>

#include <string>

#include "coeur/app/appels/libelle_d_appel.hpp"

namespace orvath::coeur::appels {
namespace {

TEST(LibelleDAppel, ParIssueSensEtGenre) {
  struct Cas {
    EntreeDAppel entree;
    std::string libelle;
    bool manque;
  };
  const Cas cas[] = {
      {{false, false, false, 0, {}}, "Appel audio", false},
      {{false, false, false, 5, {}}, "Appel manqué", true},
      {{false, false, true, 5, {}}, "Appel audio annulé", false},
      {{false, false, false, 3, {}}, "Appel manqué", true},
      {{false, false, true, 3, {}}, "Appel audio sans réponse", false},
      {{true, true, false, 1, {}}, "Appel vidéo de groupe manqué", true},
      {{true, false, false, 1, {}}, "Appel vidéo manqué", true},
      {{true, false, true, 4, {}}, "Appel vidéo · occupé", false},
      {{false, true, false, 2, {}}, "Appel de groupe refusé", false},
      {{false, false, false, 6, {}}, "Appel audio pris sur un autre appareil", false},
      {{false, false, true, 7, {}}, "Appel audio interrompu", false},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(libelle_d_appel(c.entree), c.libelle);
    EXPECT_EQ(appel_manque(c.entree), c.manque) << c.libelle;
  }
}

TEST(DureeDAppel, ArrondiEtIssues) {
  struct Cas {
    std::uint8_t issue;
    std::optional<double> duree;
    std::optional<std::string> texte;
  };
  const Cas cas[] = {
      {0, 0.4, std::nullopt},     {0, 59.4, "59 s"},       {0, 59.5, "1 min"},
      {6, 3725, "1 h 02"},        {7, 600, "10 min"},      {2, 600, std::nullopt},
      {4, 30, std::nullopt},      {0, std::nullopt, std::nullopt},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(duree_d_appel({false, false, false, c.issue, c.duree}), c.texte) << int(c.issue);
  }
}

}  // namespace
}  // namespace orvath::coeur::appels
