// Capture groups of a first match and the reading of integers out of them.

#include "coeur/app/commun/motifs.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace orvath::coeur::commun {
namespace {

TEST(Motifs, CapturesDuPremierMatch) {
  auto c = capturer(R"((\d+)(?:h(\d+))?|(demain))", "rdv 14 et 9h30", true);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->debut, 4u);
  EXPECT_EQ(c->fin, 6u);
  ASSERT_EQ(c->groupes.size(), 4u);
  EXPECT_EQ(c->groupes[0], "14");
  EXPECT_EQ(c->groupes[1], "14");
  EXPECT_FALSE(c->groupes[2]);
  EXPECT_FALSE(c->groupes[3]);

  auto i = capturer("(DEMAIN)", "À demain", true);
  ASSERT_TRUE(i);
  EXPECT_EQ(i->groupes[1], "demain");
  EXPECT_EQ(i->debut, 3u);  // bytes: "À" takes two
  EXPECT_FALSE(capturer("(DEMAIN)", "À demain", false));
  EXPECT_FALSE(capturer("(", "x", true));  // does not compile: no match
  EXPECT_FALSE(capturer("x", "abc", true));
  auto u = capturer(R"(\w+)", "  œufs!", false);  // Unicode word characters
  ASSERT_TRUE(u);
  EXPECT_EQ(u->groupes[0], "œufs");
}

TEST(Motifs, EntiersDesCaptures) {
  struct Cas {
    std::optional<std::string> texte;
    std::optional<std::int64_t> attendu;
  };
  const Cas cas[] = {{"42", 42},
                     {"+7", 7},
                     {"-3", -3},
                     {"007", 7},
                     {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
                     {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
                     {"9223372036854775808", std::nullopt},
                     {"", std::nullopt},
                     {"+", std::nullopt},
                     {"-", std::nullopt},
                     {"1 2", std::nullopt},
                     {"12h", std::nullopt},
                     {"١٢", std::nullopt},  // Arabic-Indic digits
                     {std::nullopt, std::nullopt}};
  for (const auto& c : cas) {
    const Captures groupes = {std::string("tout"), c.texte};
    EXPECT_EQ(entier_de_capture(groupes, 1), c.attendu) << c.texte.value_or("(absent)");
    if (c.texte) {
      EXPECT_EQ(lire_nombre(*c.texte), c.attendu);
    }
  }
  EXPECT_FALSE(entier_de_capture({std::string("1")}, 3));
}

}  // namespace
}  // namespace orvath::coeur::commun
