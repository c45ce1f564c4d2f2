// The order of names: folded forms first, bytes as the tie-break.

#include "coeur/app/commun/comparer_noms.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvath::coeur::commun {
namespace {

TEST(PontComparerNoms, LesFormesPlieesDecidentPuisLesOctets) {
  struct Cas {
    std::string_view a;
    std::string_view b;
    std::strong_ordering ordre;
  };
  const Cas cas[] = {
      {"Émile", "emile", std::strong_ordering::greater},  // equal folded: the bytes decide, 0xC3 > 'e'
      {"éloïse", "Eloise", std::strong_ordering::greater},
      {"zoé", "Zoe", std::strong_ordering::greater},
      {"Anne", "anne", std::strong_ordering::less},
      {"Bob", "alice", std::strong_ordering::greater},
      {"Éric", "Etienne", std::strong_ordering::less},  // "eric" < "etienne"
      {"Ann", "Anne", std::strong_ordering::less},       // a prefix first
      {"Ça", "Cb", std::strong_ordering::less},
      {"", "a", std::strong_ordering::less},
      {"Léa", "Léa", std::strong_ordering::equal},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(comparer_noms(c.a, c.b), c.ordre) << c.a << " / " << c.b;
    const auto inverse = c.ordre < 0 ? std::strong_ordering::greater
                         : c.ordre > 0 ? std::strong_ordering::less
                                       : std::strong_ordering::equal;
    EXPECT_EQ(comparer_noms(c.b, c.a), inverse) << c.b << " / " << c.a;
  }
}

TEST(PontComparerNoms, UnTriDePersonnes) {
  std::vector<std::string> noms = {"Zoé", "élodie", "Bastien", "Éric", "anne", "Anne", "Émile", "eric"};
  std::sort(noms.begin(), noms.end(), [](const std::string& a, const std::string& b) { return comparer_noms(a, b) < 0; });
  EXPECT_EQ(noms, (std::vector<std::string>{"Anne", "anne", "Bastien", "élodie", "Émile", "eric", "Éric", "Zoé"}));
}

}  // namespace
}  // namespace orvath::coeur::commun
