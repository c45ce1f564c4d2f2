// A paragraph of styled runs laid out for editing, on the fixed-pitch text
// system (a byte is half the font size wide): caret stops across runs of
// different sizes, greedy wrapping at the break opportunities, the position
// of an offset (a wrap point starts its row), the offset nearest a point,
// and what painting puts in the scene.

#include "cadriciel/cadre/elements/ligne_enveloppee.hpp"

#include <gtest/gtest.h>

#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"
#include "systeme_de_texte_d_essai.hpp"

namespace orvath::cadriciel::cadre {
namespace {

StyleDeTexte taille(float t) {
  StyleDeTexte s;
  s.taille = t;
  return s;
}

class LigneEnveloppeeTest : public ::testing::Test {
 protected:
  essai::SystemeDeTexteDEssai texte_;
  LigneEnveloppee disposer(std::string_view t, std::optional<float> largeur, float pas = 5) {
    return LigneEnveloppee::disposer(texte_, t, {{t.size(), taille(2 * pas)}}, largeur);
  }
};

TEST_F(LigneEnveloppeeTest, LesRunsSeSuiventChacunASaTaille) {
  const auto l = LigneEnveloppee::disposer(texte_, "abcd", {{2, taille(10)}, {5, taille(20)}}, std::nullopt);
  EXPECT_EQ(l.arrets(), (std::vector<ArretDeCurseur>{{0, 0}, {1, 5}, {2, 10}, {3, 20}, {4, 30}}));
  // The last run is cut to the text.
  ASSERT_EQ(l.runs().size(), 2u);
  EXPECT_EQ(l.runs()[1].longueur, 2u);
  EXPECT_EQ(l.rangees(), 1u);
  EXPECT_FLOAT_EQ(l.largeur(), 30);
  // Bytes beyond the runs take the last run's style.
  const auto m = LigneEnveloppee::disposer(texte_, "abcd", {{1, taille(10)}}, std::nullopt);
  EXPECT_EQ(m.arrets().back(), (ArretDeCurseur{4, 20}));
}

TEST_F(LigneEnveloppeeTest, LEnveloppeCoupeAuxOccasionsEtGardeLesMotsTropLarges) {
  struct Cas {
    const char* texte;
    float largeur;
    std::vector<std::size_t> coupures;
  };
  const Cas cas[] = {
      {"un deux trois", 40, {8}},      // "un deux " fits (35 px seen), "trois" goes on
      {"un deux trois", 100, {}},      // all on one row
      {"abcdefghij kl", 20, {11}},     // the long word overflows on its own row
      {"un deux trois", 10, {3, 8}},   // each word alone
      {"", 10, {}},
  };
  for (const auto& c : cas) {
    const auto l = disposer(c.texte, c.largeur);
    EXPECT_EQ(l.coupures(), c.coupures) << c.texte << " à " << c.largeur;
    EXPECT_EQ(l.rangees(), c.coupures.size() + 1) << c.texte;
  }
  // Without a width, one row whatever the length.
  EXPECT_EQ(disposer("un deux trois", std::nullopt).rangees(), 1u);
}

TEST_F(LigneEnveloppeeTest, PositionsEtIndicesLesPlusProches) {
  const auto l = disposer("un deux trois", 40);  // rows [0, 8) and [8, 13)
  struct Position {
    std::size_t indice;
    std::optional<Point2> attendue;
  };
  const Position positions[] = {
      {0, Point2{0, 0}}, {7, Point2{35, 0}}, {8, Point2{0, 17}}, {13, Point2{25, 17}}, {14, std::nullopt}};
  for (const auto& p : positions) EXPECT_EQ(l.position(p.indice, 17), p.attendue) << p.indice;

  struct Point {
    Point2 p;
    std::size_t attendu;
  };
  const Point points[] = {
      {{12, 3}, 2},     // nearer 10 than 15
      {{13, 3}, 3},
      {{100, 5}, 7},    // past the end of a wrapped row: before its wrap point
      {{100, 20}, 13},  // past the end of the last row: the end
      {{-5, 40}, 8},    // below the rows and left of them: the last row's start
      {{3, -9}, 1},     // above: the first row
  };
  for (const auto& p : points) EXPECT_EQ(l.indice_le_plus_proche(p.p, 17), p.attendu) << p.p.x << "," << p.p.y;

  const auto vide = disposer("", std::nullopt);
  EXPECT_EQ(vide.position(0, 17), (Point2{0, 0}));
  EXPECT_EQ(vide.indice_le_plus_proche({50, 50}, 17), 0u);
}

TEST_F(LigneEnveloppeeTest, LaPeintureDonneFondsTexteEtTraits) {
  CarteDesTouches carte;
  ArbreDeDispatch dispatch(carte);
  ContexteDeFenetre cx(dispatch, &texte_);
  RunDeTexte gras{3, taille(10)};
  gras.style.graisse = 600;
  gras.fond = Couleur::rgb(0xffff00);
  RunDeTexte souligne{5, taille(10)};
  souligne.souligne = Trait{Couleur::rgb(0xff0000), 1};
  souligne.barre = Trait{Couleur::rgb(0x0000ff), 2};
  // "un " bold on yellow, then "deux " underlined and struck, "trois" plain;
  // rows [0, 8) and [8, 13).
  const auto l = LigneEnveloppee::disposer(texte_, "un deux trois", {gras, souligne, {5, taille(10)}}, 40.0f);
  auto racine = canevas(nullptr, [&](const Bornes&, std::any&, ContexteDeFenetre& c) { l.peindre({10, 20}, 17, c); });
  racine->style([](Style& s) { s.largeur = Dimension::px(100); s.hauteur = Dimension::px(100); });
  cx.dessiner(*racine, 200, 200);

  std::vector<std::string> textes;
  std::vector<Bornes> bandes;
  for (const auto& p : cx.scene().primitives()) {
    if (const auto* t = std::get_if<LigneDeTexte>(&p)) {
      textes.push_back(t->texte + "@" + std::to_string(static_cast<int>(t->x)) + "," +
                       std::to_string(static_cast<int>(t->y)));
      EXPECT_FLOAT_EQ(t->style.hauteur_de_ligne_px(), 17) << t->texte;
    } else if (const auto* q = std::get_if<Quadrilatere>(&p)) {
      bandes.push_back(q->bornes);
    }
  }
  // Trailing spaces are not drawn; each run and each row is its own piece.
  EXPECT_EQ(textes, (std::vector<std::string>{"un@10,20", "deux@25,20", "trois@10,37"}));
  EXPECT_EQ(bandes, (std::vector<Bornes>{{10, 20, 15, 17},     // the background of "un "
                                         {25, 34, 25, 1},      // underline of "deux "
                                         {25, 29, 25, 2}}));   // line through
}

}  // namespace
}  // namespace orvath::cadriciel::cadre
