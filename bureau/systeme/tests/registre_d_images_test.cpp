// The desktop's image registry: one key a source.
#include <gtest/gtest.h>

#include "bureau/systeme/registre_d_images.hpp"

namespace orvath::bureau {
namespace {

TEST(RegistreDImages, MemeSourceMemeCleNouvelleSourceNouvelleCle) {
  RegistreDImages r;
  const std::vector<std::uint8_t> a{1, 2}, b{3};
  EXPECT_FALSE(r.image_d_avatar("personne-00", std::nullopt));
  const CleDImage premiere = r.image_d_avatar("personne-00", a);
  ASSERT_TRUE(premiere);
  EXPECT_EQ(premiere->cle, "personne-00");
  EXPECT_EQ(r.image_d_avatar("personne-00", a), premiere);
  const CleDImage autre = r.image_d_avatar("personne-00", b);
  EXPECT_NE(autre, premiere);
  EXPECT_EQ(autre->source, b);
  EXPECT_EQ(r.image("personne-00"), autre);
  EXPECT_EQ(r.image_d_avatar("groupe-01", a)->cle, "groupe-01");
  EXPECT_EQ(r.taille(), 2u);
}

}  // namespace
}  // namespace orvath::bureau
