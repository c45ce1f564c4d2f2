#include "kit/correctifs/rendu_gpu/texte/allocateur_a_etageres.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace orvath::kit::rendu_gpu {
namespace {

bool se_chevauchent(const RectangleAlloue& a, const RectangleAlloue& b) {
  return a.x < b.x + b.largeur && b.x < a.x + a.largeur && a.y < b.y + b.hauteur && b.y < a.y + a.hauteur;
}

TEST(AllocateurAEtageres, tailleNulleOuTropGrandeRefusee) {
  AllocateurAEtageres a(1024, 1024);
  const std::pair<int, int> refusees[] = {{0, 10}, {10, 0}, {1025, 10}, {10, 1025}, {65536, 10}, {-3, 4}};
  for (auto [l, h] : refusees) EXPECT_FALSE(a.allouer(l, h).has_value()) << l << " x " << h;
  EXPECT_TRUE(a.vide());
  EXPECT_TRUE(a.allouer(1024, 1024).has_value());
}

TEST(AllocateurAEtageres, rectanglesDisjointsDansLaTextureEtPlaceRendue) {
  AllocateurAEtageres a(256, 256);
  std::mt19937 alea(7);
  std::uniform_int_distribution<int> cote(1, 40);
  std::vector<RectangleAlloue> vivants;
  for (int tour = 0; tour < 4000; ++tour) {
    if (!vivants.empty() && (alea() % 3 == 0)) {
      const std::size_t k = alea() % vivants.size();
      a.liberer(vivants[k].id);
      vivants.erase(vivants.begin() + static_cast<std::ptrdiff_t>(k));
      continue;
    }
    const int l = cote(alea), h = cote(alea);
    auto r = a.allouer(l, h);
    if (!r) continue;
    ASSERT_GE(r->largeur, l);
    ASSERT_GE(r->hauteur, h);
    ASSERT_GE(r->x, 0);
    ASSERT_GE(r->y, 0);
    ASSERT_LE(r->x + r->largeur, 256);
    ASSERT_LE(r->y + r->hauteur, 256);
    for (const auto& v : vivants) ASSERT_FALSE(se_chevauchent(*r, v)) << tour;
    vivants.push_back(*r);
  }
  for (const auto& v : vivants) a.liberer(v.id);
  EXPECT_TRUE(a.vide());
  // Everything given back: the whole texture is free again.
  EXPECT_TRUE(a.allouer(256, 256).has_value());
}

TEST(AllocateurAEtageres, hauteursVoisinesPartagentUneEtagere) {
  AllocateurAEtageres a(1024, 1024);
  auto r1 = a.allouer(10, 13);
  auto r2 = a.allouer(10, 15);
  auto r3 = a.allouer(10, 40);
  ASSERT_TRUE(r1 && r2 && r3);
  EXPECT_EQ(r1->y, r2->y);
  EXPECT_NE(r3->y, r1->y);
  // A freed span is taken again.
  a.liberer(r1->id);
  auto r4 = a.allouer(10, 14);
  ASSERT_TRUE(r4.has_value());
  EXPECT_EQ(r4->x, r1->x);
  EXPECT_EQ(r4->y, r1->y);
  a.liberer(12345);  // unknown: ignored
  EXPECT_EQ(a.nombre_d_allocations(), 3u);
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
