// Sets of identifiers read from a setting's texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coeur/ensemble_d_uuids.hpp"

namespace orvath::coeur {
namespace {

TEST(EnsembleDUuids, LesCasseEtLesDoublonsComptentUneFois) {
  const std::vector<std::string> textes = {
      "pas un uuid",
      "ABCDEF01-2345-6789-ABCD-EF0123456789",
      "abcdef01-2345-6789-abcd-ef0123456789",
      "00000000-0000-0000-0000-000000000001",
      "ABCDEF01-2345-6789-ABCD-EF012345678",   // one digit short
      "ABCDEF01+2345-6789-ABCD-EF0123456789",  // a dash misplaced
  };
  const auto ensemble = ensemble_d_uuids(textes);
  ASSERT_EQ(ensemble.size(), 2u);
  EXPECT_EQ(ensemble.begin()->back(), 0x01) << "dans l'ordre des octets";
  EXPECT_EQ(std::prev(ensemble.end())->front(), 0xAB);
  EXPECT_TRUE(ensemble_d_uuids({}).empty());
}

}  // namespace
}  // namespace orvath::coeur
