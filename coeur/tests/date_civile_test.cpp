// Calendar dates from day numbers, checked against known days and against
// the standard library's own civil calendar over a wide range.

#include <gtest/gtest.h>

#include <chrono>

#include "coeur/date_civile.hpp"

namespace orvath::coeur {
namespace {

struct CasDeJour {
  std::int64_t jour;
  DateCivile date;
};

TEST(DateCivile, JoursConnus) {
  const CasDeJour cas[] = {
      {0, {1970, 1, 1}},        {-1, {1969, 12, 31}},    {11016, {2000, 2, 29}},
      {11017, {2000, 3, 1}},    {10957, {2000, 1, 1}},   {11323, {2001, 1, 1}},
      {-719468, {0, 3, 1}},     {-719469, {0, 2, 29}},   {-719528, {0, 1, 1}},
      {-719529, {-1, 12, 31}},  {47540, {2100, 2, 28}},  {47541, {2100, 3, 1}},
      {2932896, {9999, 12, 31}}, {-25567, {1900, 1, 1}}, {-25508, {1900, 3, 1}},
  };
  for (const CasDeJour& c : cas) {
    EXPECT_EQ(date_civile(c.jour), c.date) << "jour " << c.jour;
  }
}

// Every day of 1600 to 2400, and a sample well outside, agree with the
// standard library's proleptic Gregorian calendar.
TEST(DateCivile, SAccordeAvecLeCalendrierDeLaBibliotheque) {
  auto verifier = [](std::int64_t jour) {
    const std::chrono::year_month_day attendu{std::chrono::sys_days{std::chrono::days{jour}}};
    const DateCivile date = date_civile(jour);
    ASSERT_EQ(date.annee, static_cast<int>(attendu.year())) << jour;
    ASSERT_EQ(date.mois, static_cast<unsigned>(attendu.month())) << jour;
    ASSERT_EQ(date.jour, static_cast<unsigned>(attendu.day())) << jour;
  };
  for (std::int64_t jour = -135140; jour <= 157054; ++jour) verifier(jour);
  for (std::int64_t jour = -11000000; jour <= 11000000; jour += 9973) verifier(jour);
}

}  // namespace
}  // namespace orvath::coeur
