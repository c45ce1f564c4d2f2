#include "kit/correctifs/rendu_gpu/texte/pick_best_face.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orvath::kit::rendu_gpu {
namespace {

using S = StyleDePolice;

struct Cas {
  const char* nom;
  std::vector<StyleDeFace> candidats;
  float etirement;
  S style;
  float poids;
  std::size_t attendu;
};

TEST(ChoixDeFace, suitLesEtapesEtirementStylePoids) {
  const Cas cas[] = {
      {"450 entre 300 et 400 prend 400", {{300, 1, S::normal}, {400, 1, S::normal}}, 1, S::normal, 450, 1},
      {"420 entre 500 et 600 prend 500", {{500, 1, S::normal}, {600, 1, S::normal}}, 1, S::normal, 420, 0},
      {"420 entre 300 et 600 prend 300", {{300, 1, S::normal}, {600, 1, S::normal}}, 1, S::normal, 420, 0},
      {"700 entre 400 et 600 prend 600", {{400, 1, S::normal}, {600, 1, S::normal}}, 1, S::normal, 700, 1},
      {"450 entre 300 et 600 prend 300", {{600, 1, S::normal}, {300, 1, S::normal}}, 1, S::normal, 450, 1},
      {"300 sous toutes prend la plus légère", {{700, 1, S::normal}, {500, 1, S::normal}}, 1, S::normal, 300, 1},
      {"800 au-dessus de toutes prend la plus lourde", {{400, 1, S::normal}, {600, 1, S::normal}}, 1, S::normal, 800, 1},
      {"poids exact", {{400, 1, S::normal}, {500, 1, S::normal}}, 1, S::normal, 500, 1},
      {"italique voulu, normal et oblique : oblique", {{400, 1, S::normal}, {400, 1, S::oblique}}, 1, S::italique, 400, 1},
      {"oblique voulu, normal et italique : italique", {{400, 1, S::normal}, {400, 1, S::italique}}, 1, S::oblique, 400, 1},
      {"normal voulu, seul un italique : l'italique", {{400, 1, S::italique}}, 1, S::normal, 400, 0},
      {"normal voulu : oblique avant italique", {{400, 1, S::italique}, {400, 1, S::oblique}}, 1, S::normal, 400, 1},
      {"le style passe avant le poids", {{400, 1, S::italique}, {700, 1, S::normal}}, 1, S::normal, 400, 1},
      {"étirement normal gardé d'abord", {{400, 0.875f, S::normal}, {700, 1, S::normal}}, 1, S::normal, 400, 1},
      {"sans normal : le plus large des étroits", {{400, 0.75f, S::normal}, {400, 0.875f, S::normal}, {400, 1.25f, S::normal}}, 1, S::normal, 400, 1},
      {"sans étroit : le plus étroit des larges", {{400, 1.5f, S::normal}, {400, 1.125f, S::normal}}, 1, S::normal, 400, 1},
      {"égalité : le premier dans l'ordre", {{400, 1, S::normal}, {400, 1, S::normal}}, 1, S::normal, 400, 0},
  };
  for (const Cas& c : cas) {
    auto choix = pick_best_face(c.candidats, c.etirement, c.style, c.poids);
    ASSERT_TRUE(choix.has_value()) << c.nom;
    EXPECT_EQ(*choix, c.attendu) << c.nom;
  }
}

TEST(ChoixDeFace, listeVideNeChoisitRien) {
  EXPECT_FALSE(pick_best_face({}, 1, S::normal, 400).has_value());
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
