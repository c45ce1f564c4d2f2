// Animation timing: the step lists for each motion, flag and delay.

#include "kit/timing.hpp"

#include <gtest/gtest.h>

namespace orvath::kit {
namespace {

using namespace std::chrono_literals;
using cadriciel::cadre::entree_sortie_quadratique;
using cadriciel::cadre::lineaire;
using cadriciel::cadre::sortie_cubique;

// A step as (duration, values of its curve at 0.25 and 0.5).
struct Etape {
  std::chrono::nanoseconds duree;
  float (*courbe)(float);
};

void comparer(const std::vector<EtapeDAnimation>& obtenues, const std::vector<Etape>& attendues, const char* nom) {
  ASSERT_EQ(obtenues.size(), attendues.size()) << nom;
  for (std::size_t i = 0; i < obtenues.size(); ++i) {
    EXPECT_EQ(obtenues[i].duree, attendues[i].duree) << nom << " étape " << i;
    for (float t : {0.25f, 0.5f, 0.9f}) EXPECT_EQ(obtenues[i].courbe(t), attendues[i].courbe(t)) << nom << " " << t;
    EXPECT_TRUE(obtenues[i].une_fois);
  }
}

TEST(Cadence, TableDesMouvements) {
  const PMotion ressort = PMotion::springy(Ressort::standard());
  struct Cas {
    const char* nom;
    PMotion m;
    bool reduit, bref;
    std::vector<Etape> attendu;
  };
  const Cas cas[] = {
      {"300 ms", PMotion::eased(300ms), false, false, {{300ms, sortie_cubique}}},
      {"300 ms réduit", PMotion::eased(300ms), true, false, {{120ms, entree_sortie_quadratique}}},
      {"bref 100 ms", PMotion::eased(100ms), false, true, {{100ms, entree_sortie_quadratique}}},
      {"bref 160 ms", PMotion::eased(160ms), false, true, {{160ms, entree_sortie_quadratique}}},
      {"bref 1 s", PMotion::eased(1s), false, true, {{160ms, entree_sortie_quadratique}}},
      {"retenue", PMotion::eased(300ms, 50ms), false, false, {{50ms, lineaire}, {300ms, sortie_cubique}}},
      {"retenue réduite", PMotion::eased(300ms, 50ms), true, false, {{50ms, lineaire}, {120ms, entree_sortie_quadratique}}},
      // Reduced motion wins over the brief flag and over a spring.
      {"réduit et bref", PMotion::eased(1s), true, true, {{120ms, entree_sortie_quadratique}}},
      {"ressort réduit", ressort, true, false, {{120ms, entree_sortie_quadratique}}},
  };
  for (const Cas& c : cas) comparer(animation_timing(c.m, c.reduit, c.bref), c.attendu, c.nom);
}

TEST(Cadence, UnRessortDureSonTempsDeStabilisationEtFinitExactement) {
  const Ressort r = Ressort::bond();
  const auto etapes = animation_timing(PMotion::springy(r), false, false);
  ASSERT_EQ(etapes.size(), 1u);
  EXPECT_EQ(etapes[0].duree, r.duree_de_stabilisation());
  EXPECT_EQ(etapes[0].courbe(0), 0);
  EXPECT_EQ(etapes[0].courbe(-1), 0);
  EXPECT_EQ(etapes[0].courbe(1), 1);
  // It overshoots in between, and is not exactly at rest just before its end.
  float max = 0;
  for (float t = 0; t < 1; t += 0.01f) max = std::max(max, etapes[0].courbe(t));
  EXPECT_GT(max, 1.0f);
}

}  // namespace
}  // namespace orvath::kit
