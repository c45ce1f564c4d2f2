// Dates under the four strategies: reading, writing, the ISO text form and
// the civil day count.

#include "donnees/foundation_json/dates.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace orvath::donnees {
namespace {

TEST(Dates, JoursDepuis1970) {
  struct Cas {
    std::int64_t a, m, j, jours;
  };
  const Cas cas[] = {{1970, 1, 1, 0},     {2001, 1, 1, 11323}, {2000, 3, 1, 11017},
                     {1969, 12, 31, -1},  {2000, 2, 29, 11016}, {1600, 1, 1, -135140},
                     {9999, 12, 31, 2932896}, {0, 3, 1, -719468}, {-1, 12, 31, -719529}};
  for (const auto& c : cas) EXPECT_EQ(jours_depuis_1970(c.a, c.m, c.j), c.jours) << c.a;
}

TEST(Dates, TexteIso) {
  struct Cas {
    std::string_view texte;
    std::optional<std::int64_t> secondes_unix;
  };
  const Cas cas[] = {
      {"2001-01-01T00:00:00Z", 978307200},
      {"1970-01-01T00:00:00Z", 0},
      {"2024-02-29T12:00:00Z", 1709208000},
      {"2023-02-31T00:00:00Z", 1677801600},  // counts as 2023-03-03
      {"2023-03-03T00:00:00Z", 1677801600},
      {"2016-12-31T23:59:60Z", 1483228800},  // leap second: next minute
      {"0000-01-01T00:00:00Z", -62167219200},
      {"2024-01-01T24:00:00Z", std::nullopt},
      {"2024-01-01T00:60:00Z", std::nullopt},
      {"2024-01-01T00:00:61Z", std::nullopt},
      {"2024-13-01T00:00:00Z", std::nullopt},
      {"2024-00-01T00:00:00Z", std::nullopt},
      {"2024-01-00T00:00:00Z", std::nullopt},
      {"2024-01-32T00:00:00Z", std::nullopt},
      {"2024-01-01T00:00:00.5Z", std::nullopt},
      {"2024-01-01T00:00:00+00:00", std::nullopt},
      {"2024-01-01 00:00:00Z", std::nullopt},
      {"2024-01-01t00:00:00Z", std::nullopt},
      {"2024-01-01T00:00:00z", std::nullopt},
      {"2024-01-01T00:00:0 Z", std::nullopt},
      {"+024-01-01T00:00:00Z", std::nullopt},
      {"12024-01-01T00:00:00Z", std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(lire_date_iso(c.texte), c.secondes_unix) << c.texte;
}

TEST(Dates, LectureSelonLaStrategie) {
  using S = StrategieDate;
  EXPECT_EQ(lire_date(Valeur::entier(978307200000), S::MillisecondesDepuis1970).value(), 0.0);
  EXPECT_EQ(lire_date(Valeur::reel(978307200500.0), S::MillisecondesDepuis1970).value(), 0.5);
  EXPECT_EQ(lire_date(Valeur::entier(978307200), S::SecondesDepuis1970).value(), 0.0);
  EXPECT_EQ(lire_date(Valeur::reel(-2.5), S::SecondesDepuis2001).value(), -2.5);
  EXPECT_EQ(lire_date(Valeur::reel32(0.5f), S::SecondesDepuis2001).value(), 0.5);
  EXPECT_EQ(lire_date(Valeur(std::string("2001-01-01T00:00:00Z")), S::Iso8601).value(), 0.0);
  EXPECT_EQ(lire_date(Valeur(std::string("1970-01-01T00:00:00Z")), S::Iso8601).value(),
            -978307200.0);
  struct Cas {
    Valeur valeur;
    StrategieDate strategie;
    std::string_view message;
  };
  const Cas fautes[] = {
      {Valeur::entier(5), S::Iso8601, "une date ISO 8601 : un texte attendu"},
      {Valeur(std::string("5")), S::SecondesDepuis2001, "une date : un nombre attendu"},
      {Valeur(), S::MillisecondesDepuis1970, "une date : un nombre attendu"},
      {Valeur(std::string("2024-01-01 00:00:00Z")), S::Iso8601,
       "date ISO 8601 : 2024-01-01 00:00:00Z"},
  };
  for (const auto& f : fautes) {
    auto r = lire_date(f.valeur, f.strategie);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().genre(), ErreurJson::Genre::Lecture);
    EXPECT_EQ(r.error().message(), f.message);
  }
}

TEST(Dates, EcritureSelonLaStrategie) {
  using S = StrategieDate;
  EXPECT_EQ(date_en_valeur(S::SecondesDepuis2001, 0).value(), Valeur::reel(0));
  EXPECT_EQ(date_en_valeur(S::MillisecondesDepuis1970, 0).value(), Valeur::reel(978307200000.0));
  EXPECT_EQ(date_en_valeur(S::MillisecondesDepuis1970, 0.25).value(),
            Valeur::reel(978307200250.0));
  EXPECT_EQ(date_en_valeur(S::SecondesDepuis1970, 0).value(), Valeur::reel(978307200.0));
  struct Cas {
    double date;
    std::string_view texte;
  };
  const Cas iso[] = {
      {0, "2001-01-01T00:00:00Z"},
      {0.75, "2001-01-01T00:00:00Z"},
      {-0.25, "2000-12-31T23:59:59Z"},  // rounded down, not toward zero
      {-978307200, "1970-01-01T00:00:00Z"},
      {730900800, "2024-02-29T12:00:00Z"},
      {-978307200.0 - 62167219200.0, "0000-01-01T00:00:00Z"},
      {-978307200.0 - 62167219201.0, "-001-12-31T23:59:59Z"},
      {253402300800.0 - 978307200.0, "10000-01-01T00:00:00Z"},
  };
  for (const auto& c : iso) {
    auto v = date_en_valeur(S::Iso8601, c.date);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->texte(), c.texte) << c.date;
  }
  // Fractions are lost; a year of five digits is not read back.
  EXPECT_EQ(lire_date(date_en_valeur(S::Iso8601, 0.75).value(), S::Iso8601).value(), 0.0);
  auto loin = date_en_valeur(S::Iso8601, 253402300800.0 - 978307200.0).value();
  EXPECT_FALSE(lire_date(loin, S::Iso8601).has_value());
  // Far beyond the 64-bit seconds range the count saturates instead of
  // overflowing.
  EXPECT_TRUE(date_en_valeur(S::Iso8601, 1e300).has_value());
  EXPECT_TRUE(date_en_valeur(S::Iso8601, -1e300).has_value());

  for (auto s : {S::SecondesDepuis2001, S::MillisecondesDepuis1970, S::SecondesDepuis1970,
                 S::Iso8601}) {
    for (double d : {std::nan(""), std::numeric_limits<double>::infinity()}) {
      auto r = date_en_valeur(s, d);
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().genre(), ErreurJson::Genre::NombreInvalide);
    }
  }
  auto produit = date_en_valeur(S::MillisecondesDepuis1970, 1e307);
  ASSERT_FALSE(produit.has_value());
  EXPECT_EQ(produit.error().genre(), ErreurJson::Genre::NombreInvalide);
}

}  // namespace
}  // namespace orvath::donnees
