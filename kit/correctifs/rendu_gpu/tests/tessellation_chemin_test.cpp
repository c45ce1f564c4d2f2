// Path outlines become non-overlapping triangles: their areas add up to the
// area of the filled region, holes and overlaps included.

#include "kit/correctifs/rendu_gpu/tessellation_chemin.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace orvath::kit::rendu_gpu {
namespace {

double aire(const std::vector<PathVertex>& t) {
  double somme = 0;
  for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
    const auto& a = t[i].xy_position;
    const auto& b = t[i + 1].xy_position;
    const auto& c = t[i + 2].xy_position;
    somme += std::abs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2.0;
  }
  return somme;
}

std::vector<PointChemin> carre(float x, float y, float cote, bool inverse = false) {
  std::vector<PointChemin> p{{x, y}, {x + cote, y}, {x + cote, y + cote}, {x, y + cote}};
  if (inverse) std::reverse(p.begin(), p.end());
  return p;
}

TEST(TessellationDesChemins, AiresSansRecouvrement) {
  struct Cas {
    const char* quoi;
    std::vector<std::vector<PointChemin>> contours;
    double aire;
  };
  const Cas cas[] = {
      {"carré", {carre(0, 0, 10)}, 100},
      {"carré troué (contour inverse)", {carre(0, 0, 10), carre(3, 3, 4, true)}, 84},
      {"deux carrés qui se chevauchent", {carre(0, 0, 10), carre(5, 5, 10)}, 175},
      {"nœud papillon qui se croise", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, 50},
  };
  for (const auto& c : cas) {
    auto t = tessellate_path(c.contours);
    ASSERT_TRUE(t.has_value()) << c.quoi;
    ASSERT_EQ(t->size() % 3, 0u) << c.quoi;
    for (const auto& v : *t) {
      EXPECT_EQ(v.st_position[0], 0.0f);
      EXPECT_EQ(v.st_position[1], 1.0f);
    }
    EXPECT_NEAR(aire(*t), c.aire, 1e-3) << c.quoi;
  }
}

TEST(TessellationDesChemins, SansContourRienADessiner) {
  auto t = tessellate_path({});
  ASSERT_TRUE(t.has_value());
  EXPECT_TRUE(t->empty());
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
