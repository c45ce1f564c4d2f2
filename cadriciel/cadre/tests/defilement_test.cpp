// Scroll handles and the virtualised list's state: bringing a child into
// view, the row sums and lookups over many rows, the anchored position,
// and the scrollbar's frozen height during a drag.

#include <gtest/gtest.h>

#include <vector>

#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/liste_virtuelle.hpp"

namespace orvath::cadriciel::cadre {
namespace {

TEST(Defilement, UnEnfantAmeneDansLaVue) {
  struct Cas {
    float y, haut, bas, attendu;
  };
  // A 100 px view, 5 px paddings.
  const Cas cas[] = {{0, 20, 60, 0}, {0, 120, 160, 65}, {200, 120, 160, 115}, {0, 10, 300, 5}, {50, 60, 140, 50}};
  for (const auto& c : cas) EXPECT_FLOAT_EQ(decalage_pour_montrer(c.y, 100, c.haut, c.bas, 5, 5), c.attendu) << c.haut;

  // In a box: ten children of 40 px in 100 px; child 7 comes into view.
  CarteDesTouches carte;
  ArbreDeDispatch dispatch(carte);
  ContexteDeFenetre cx(dispatch);
  auto poignee = std::make_shared<PoigneeDeDefilement>();
  const auto image = [&] {
    auto b = div();
    b->style([](Style& s) {
      s.direction = DirectionFlex::colonne;
      s.hauteur = Dimension::px(100);
      s.largeur = Dimension::px(100);
      s.debordement = Debordement::defilement;
    });
    b->defilement(poignee);
    for (int i = 0; i < 10; ++i) {
      auto e = div();
      e->style([](Style& s) {
        s.hauteur = Dimension::px(40);
        s.retrecissement = 0;
      });
      b->enfant(std::move(e));
    }
    auto racine = div();
    racine->enfant(std::move(b));
    cx.dessiner(*racine, 200, 200);
  };
  image();
  EXPECT_FLOAT_EQ(poignee->max_y, 300);
  ASSERT_EQ(poignee->enfants.size(), 10u);
  poignee->montrer(7);
  image();
  EXPECT_FLOAT_EQ(poignee->y, 7 * 40 + 40 - 100);
  EXPECT_FALSE(poignee->a_montrer);
  poignee->montrer(1);
  image();
  EXPECT_FLOAT_EQ(poignee->y, 40);
}

TEST(EtatDeListe, SommesRechercheAncreEtGlissement) {
  EtatDeListe e(100000, 30);
  EXPECT_FLOAT_EQ(e.hauteur_du_contenu(), 3'000'000);
  for (std::size_t i = 0; i < 100000; i += 3) e.fixer_hauteur(i, 60);
  // Rows 0, 3, 6... are 60 px: each run of three is 120 px.
  EXPECT_FLOAT_EQ(e.hauteur_avant(3), 120);
  EXPECT_FLOAT_EQ(e.hauteur_avant(99999), 33333 * 120);
  EXPECT_EQ(e.ligne_a(0), 0u);
  EXPECT_EQ(e.ligne_a(59.9f), 0u);
  EXPECT_EQ(e.ligne_a(60), 1u);
  EXPECT_EQ(e.ligne_a(119), 2u);
  EXPECT_EQ(e.ligne_a(1e12f), 99999u);
  e.fixer_hauteur_de_vue(500);
  e.defiler_a(130);
  EXPECT_EQ(e.premiere_ligne(), 3u);
  EXPECT_FLOAT_EQ(e.dans_la_premiere(), 10);
  // Rows above that grow keep the shown row in place.
  e.fixer_hauteur(0, 100);
  EXPECT_EQ(e.premiere_ligne(), 3u);
  EXPECT_FLOAT_EQ(e.haut(), 170);
  // The range and offset a scrollbar reads, frozen during a drag.
  const float plage = e.plage_de_barre();
  e.debut_de_glissement();
  e.fixer_hauteur(1, 130);
  EXPECT_FLOAT_EQ(e.plage_de_barre(), plage);
  EXPECT_FLOAT_EQ(e.decalage_de_barre(), -170);
  e.defiler_a(1000);
  EXPECT_FLOAT_EQ(e.decalage_de_barre(), -1000);
  e.fin_de_glissement();
  EXPECT_FLOAT_EQ(e.plage_de_barre(), e.hauteur_du_contenu() - 500);
  // Clamped to the range; an empty list stays at 0.
  e.defiler_a(-50);
  EXPECT_FLOAT_EQ(e.haut(), 0);
  e.defiler_a(1e12f);
  EXPECT_FLOAT_EQ(e.haut(), e.hauteur_du_contenu() - 500);
  e.reinitialiser(0);
  e.defiler_a(100);
  EXPECT_FLOAT_EQ(e.haut(), 0);
  EXPECT_LE(e.plage_de_barre(), 0);
}

}  // namespace
TEST(EtatDeListe, RemplacerUnePlageGardeLesHauteursEtLaLigneVue) {
  EtatDeListe e(10, 30);
  for (std::size_t i = 0; i < 10; ++i) e.fixer_hauteur(i, 40 + static_cast<float>(i));
  e.fixer_hauteur_de_vue(100);
  e.defiler_a(e.hauteur_avant(6) + 5);
  ASSERT_EQ(e.premiere_ligne(), 6u);
  const std::vector<float> avant = [&] {
    std::vector<float> h;
    for (std::size_t i = 0; i < e.nombre(); ++i) h.push_back(e.hauteur(i));
    return h;
  }();

  // Rows 2 and 3 become three new rows: the shown row moves with its index.
  e.remplacer(2, 4, 3);
  ASSERT_EQ(e.nombre(), 11u);
  EXPECT_EQ(e.premiere_ligne(), 7u);
  EXPECT_FLOAT_EQ(e.dans_la_premiere(), 5);
  EXPECT_FLOAT_EQ(e.hauteur(1), avant[1]);
  for (std::size_t i = 2; i < 5; ++i) {
    EXPECT_FALSE(e.mesuree(i));
    EXPECT_FLOAT_EQ(e.hauteur(i), 30);
  }
  for (std::size_t i = 5; i < 11; ++i) {
    EXPECT_TRUE(e.mesuree(i));
    EXPECT_FLOAT_EQ(e.hauteur(i), avant[i - 1]);
  }
  float somme = 0;
  for (std::size_t i = 0; i < 11; ++i) somme += e.hauteur(i);
  EXPECT_FLOAT_EQ(e.hauteur_du_contenu(), somme);
  EXPECT_FLOAT_EQ(e.hauteur_avant(7), somme - e.hauteur(7) - e.hauteur(8) - e.hauteur(9) - e.hauteur(10));
  EXPECT_EQ(e.ligne_a(e.hauteur_avant(9) + 1), 9u);

  // Rows appended after the last one, and a change at the end, leave the
  // shown row alone.
  e.remplacer(11, 11, 2);
  EXPECT_EQ(e.nombre(), 13u);
  EXPECT_EQ(e.premiere_ligne(), 7u);
  e.remplacer(12, 13, 1);
  EXPECT_EQ(e.premiere_ligne(), 7u);

  // The shown row itself replaced: the top goes to the first new row.
  e.remplacer(6, 9, 1);
  EXPECT_EQ(e.nombre(), 11u);
  EXPECT_EQ(e.premiere_ligne(), 6u);
  EXPECT_FLOAT_EQ(e.dans_la_premiere(), 0);

  // Everything removed.
  e.remplacer(0, 99, 0);
  EXPECT_EQ(e.nombre(), 0u);
  EXPECT_FLOAT_EQ(e.haut(), 0);
  EXPECT_FLOAT_EQ(e.hauteur_du_contenu(), 0);
}

}  // namespace orvath::cadriciel::cadre
