// The composer's duration texts at the unit boundaries.

#include <gtest/gtest.h>

#include "bureau/ecrans/texte_de_duree.hpp"

namespace orvath::bureau {
namespace {

TEST(TexteDeDuree, AuxFrontieresDesUnites) {
  const std::pair<std::uint64_t, std::string_view> cas[] = {
      {0, "0 s"},         {59, "59 s"},          {60, "1 min"},     {61, "1 min 1 s"},
      {90, "1 min 30 s"}, {3599, "59 min 59 s"}, {3600, "1 h"},     {3630, "1 h 0 min"},
      {3660, "1 h 1 min"}, {7199, "1 h 59 min"}, {86400, "24 h"},
  };
  for (const auto& [secondes, texte] : cas) EXPECT_EQ(texte_de_duree(secondes), texte) << secondes;
}

}  // namespace
}  // namespace orvath::bureau
