// Local days, weekdays and times of day from real times and offsets.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "coeur/jour_local.hpp"

namespace orvath::coeur {
namespace {

struct CasDeJour {
  double instant;
  std::int64_t decalage;
  const char* jour;
  const char* heure;
};

TEST(JourLocal, JourDeLaSemaineEtHeure) {
  const CasDeJour cas[] = {
      {0, 3600, "jeudi", "01:00"},
      {32700, 0, "jeudi", "09:05"},
      {-1, 0, "mercredi", "23:59"},
      {3 * 86400 + 120.9, 0, "dimanche", "00:02"},
      {86400 * 2 - 1800, 3600, "samedi", "00:30"},
      {1700000000, -18000, "mardi", "17:13"},
      {std::nan(""), 0, "jeudi", "00:00"},
      {-86400.5, 0, "mardi", "23:59"},
  };
  for (const CasDeJour& c : cas) {
    const JourEtHeure vu = jour_et_heure(c.instant, c.decalage);
    EXPECT_EQ(vu.jour, c.jour) << c.instant << " " << c.decalage;
    EXPECT_EQ(vu.heure, c.heure) << c.instant << " " << c.decalage;
  }
  for (unsigned i = 0; i < 7; ++i) EXPECT_FALSE(nom_du_jour(i).empty());
}

TEST(JourLocal, DebutDuJourLocal) {
  EXPECT_EQ(debut_du_jour_local(864000 + 5000.7, 3600), 860400);
  EXPECT_EQ(debut_du_jour_local(864000 + 1000, -7200), 784800);
  EXPECT_EQ(debut_du_jour_local(864000 + 84000, 3600), 864000 + 86400 - 3600) << "le jour local a changé";
  EXPECT_EQ(debut_du_jour_local(-10, 0), -86400);
  EXPECT_EQ(debut_du_jour_local(std::nan(""), 0), 0);
}

TEST(JourLocal, SecondesEntieresSaturees) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(secondes_entieres(2.9), 2);
  EXPECT_EQ(secondes_entieres(-0.5), -1);
  EXPECT_EQ(secondes_entieres(std::nan("")), 0);
  EXPECT_EQ(secondes_entieres(1e300), max);
  EXPECT_EQ(secondes_entieres(-1e300), min);
  EXPECT_EQ(secondes_entieres(INFINITY), max);
  EXPECT_EQ(secondes_entieres(9223372036854775807.0), max);
  (void)jour_et_heure(1e300, max);  // no overflow at the bounds
  (void)jour_et_heure(-1e300, min);
  (void)debut_du_jour_local(-1e300, max);
}

}  // namespace
}  // namespace orvath::coeur
