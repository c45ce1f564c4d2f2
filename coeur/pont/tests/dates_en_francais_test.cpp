// The shared French date texts, the compact timestamps and the short
// digest.

#include "coeur/pont/dates_en_francais.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "coeur/pont/empreinte_courte.hpp"

namespace orvath::coeur::pont {
namespace {

struct CasDeDate {
  std::int64_t decalage;
  double instant;
  const char* date;      // composantes_date
  const char* date_jour;  // composantes_date_jour
};

TEST(PontDates, TextesDeDatesEnFrancais) {
  const CasDeDate cas[] = {
      {0, 0.0, "jeudi 1 janvier", "1 janvier 1970"},
      {0, -0.5, "mercredi 31 décembre", "31 décembre 1969"},  // rounded down
      {0, 1765843200.0, "mardi 16 décembre", "16 décembre 2025"},
      {3600, 1765839600.5, "mardi 16 décembre", "16 décembre 2025"},  // 23:00:00.5 UTC + 1 h
      {3600, 1765839599.9, "lundi 15 décembre", "15 décembre 2025"},
      {-3600, 1765843200.0, "lundi 15 décembre", "15 décembre 2025"},
      {0, 951782400.0, "mardi 29 février", "29 février 2000"},
      {7200, 1754006399.0, "vendredi 1 août", "1 août 2025"},
      {0, std::nan(""), "jeudi 1 janvier", "1 janvier 1970"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(composantes_date(c.decalage, c.instant), c.date) << c.instant;
    EXPECT_EQ(composantes_date_jour(c.decalage, c.instant), c.date_jour) << c.instant;
    EXPECT_EQ(date_en_francais(c.decalage, c.instant), c.date_jour);
  }
  // Beyond the 64-bit range the seconds saturate; nothing fails.
  EXPECT_FALSE(composantes_date_jour(0, 1e300).empty());
  EXPECT_FALSE(composantes_date_jour(std::numeric_limits<std::int64_t>::max(), 1e300).empty());
  EXPECT_FALSE(composantes_date(std::numeric_limits<std::int64_t>::min(), -1e300).empty());
}

struct CasDHorodatage {
  std::uint64_t valeur;
  std::optional<std::int64_t> secondes;
};

TEST(PontDates, HorodatagesCompacts) {
  const CasDHorodatage cas[] = {
      {19700101000000ULL, 0},
      {20251216093015ULL, 1765877415},
      {20000229235959ULL, 951868799},
      {10000101000000ULL, -30610224000},
      {99991231235959ULL, 253402300799},
      {19000229000000ULL, std::nullopt},  // 1900 is not a leap year
      {20230229000000ULL, std::nullopt},
      {20251301000000ULL, std::nullopt},
      {20251200000000ULL, std::nullopt},
      {20251231240000ULL, std::nullopt},
      {20251231236000ULL, std::nullopt},
      {20251231235960ULL, std::nullopt},
      {10000100235959ULL, std::nullopt},
      {9999123123595ULL, std::nullopt},
      {100000101000000ULL, std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(horodatage_compact(c.valeur), c.secondes) << c.valeur;
}

TEST(PontDates, EmpreinteCourte) {
  // SHA-256("abc") begins ba7816bf 8f01cfea 414140de (FIPS 180-2, B.1).
  const std::string abc = "abc";
  EXPECT_EQ(empreinte_courte(std::span(reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size())),
            "ba7816bf8f01cfea414140de");
  EXPECT_EQ(empreinte_courte({}), "e3b0c44298fc1c149afbf4c8");
}

}  // namespace
}  // namespace orvath::coeur::pont
