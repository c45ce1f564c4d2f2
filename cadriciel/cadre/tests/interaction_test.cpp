// What controls rely on between the pointer, the keyboard and the frame:
// the Tab order in visual order with its focus ring, Enter and Space as
// clicks, a drag that holds the pointer, group-active styles, overlays
// placed by their anchor and painted last, tooltips after a rest, the
// accessibility tree, and single-line, ellipsised and clamped text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/superposition.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "cadriciel/cadre/elements/texte_riche.hpp"
#include "systeme_de_texte_d_essai.hpp"

namespace orvath::cadriciel::cadre {
namespace {

using namespace std::chrono_literals;
using plateforme::BoutonEnfonce;
using plateforme::BoutonRelache;
using plateforme::BoutonSouris;
using plateforme::PointeurDeplace;

std::unique_ptr<Div> boite(float x, float y, float l, float h) {
  auto d = div();
  d->style([=](Style& s) {
    s.positionnement = Positionnement::absolu;
    s.encarts.gauche = Dimension::px(x);
    s.encarts.haut = Dimension::px(y);
    s.largeur = Dimension::px(l);
    s.hauteur = Dimension::px(h);
  });
  return d;
}

class Interaction : public ::testing::Test {
 protected:
  CarteDesTouches carte_;
  ArbreDeDispatch dispatch_{carte_};
  essai::SystemeDeTexteDEssai texte_;
  ContexteDeFenetre cx_{dispatch_, &texte_};
  plateforme::Instant maintenant_{};
  std::function<std::unique_ptr<Div>()> vue_;
  std::unique_ptr<Div> racine_;

  void SetUp() override { cx_.fixer_horloge([this] { return maintenant_; }); }
  void image() {
    racine_ = vue_();
    racine_->style([](Style& s) {
      s.largeur = Dimension::px(400);
      s.hauteur = Dimension::px(300);
    });
    cx_.fixer_instant(maintenant_);
    cx_.dessiner(*racine_, 400, 300);
  }
  void souris(const plateforme::EvenementDEntree& e) {
    cx_.souris(e);
    if (cx_.image_demandee()) image();
  }
  bool touche(const char* t) {
    auto f = plateforme::Frappe::analyser(t);
    EXPECT_TRUE(f.has_value()) << t;
    const bool prise = dispatch_.frappe(*f, maintenant_);
    image();
    return prise;
  }
  void clic(double x, double y) {
    souris(PointeurDeplace{{x, y}, {}, {}});
    souris(BoutonEnfonce{BoutonSouris::gauche, {x, y}, {}, 1});
    souris(BoutonRelache{BoutonSouris::gauche, {x, y}, {}, 1});
  }
};

TEST_F(Interaction, TabulationDansLOrdreVisuelAvecAnneauEtActivation) {
  // Painted in scrambled order: the Tab order follows rows, then x. The
  // second row's boxes differ in height and top but share the row.
  struct Cas {
    const char* id;
    float x, y, h;
  };
  const Cas cas[] = {{"d", 200, 100, 30}, {"a", 10, 10, 40}, {"c", 10, 110, 20}, {"b", 200, 20, 30}, {"e", 300, 95, 44}};
  std::vector<std::string> journal;
  bool visible_sur_b = false;
  vue_ = [&] {
    auto r = div();
    for (const auto& c : cas) {
      auto b = boite(c.x, c.y, 80, c.h);
      b->id(c.id).arret_de_tabulation().style([](Style& s) { s.fond = Couleur::rgb(0x202020); });
      b->focus_visible([&, id = c.id](Style& s) {
        s.couleur_de_bordure = Couleur::rgb(0xff0000);
        if (std::string(id) == "b") visible_sur_b = true;
      });
      b->sur_clic([&, id = c.id](const Clic& k, ContexteDeFenetre&) {
        journal.push_back(std::string(id) + (k.au_clavier ? " clavier" : " souris") + std::to_string(k.nombre_de_clics));
      });
      r->enfant(std::move(b));
    }
    return r;
  };
  image();
  const auto ordre = dispatch_.ordre_de_tabulation();
  ASSERT_EQ(ordre.size(), 5u);
  // Which id each stop is: a click moves the focus to its box.
  std::string lettres;
  for (IdFocus f : ordre) {
    for (const auto& c : cas) {
      clic(c.x + 5, c.y + 5);
      if (dispatch_.est_focalise(f)) {
        lettres += c.id;
        break;
      }
    }
  }
  EXPECT_EQ(lettres, "abcde");
  // A pointer focus shows no ring; Tab brings it.
  clic(205, 25);
  visible_sur_b = false;
  image();
  EXPECT_FALSE(visible_sur_b);
  ASSERT_TRUE(touche("shift-tab"));
  ASSERT_TRUE(touche("tab"));
  EXPECT_TRUE(dispatch_.focus_visible(*dispatch_.focus()));
  EXPECT_TRUE(visible_sur_b);
  // From the last stop Tab wraps to the first, Shift+Tab back.
  for (int i = 0; i < 3; ++i) touche("tab");
  EXPECT_EQ(dispatch_.focus(), ordre[4]);
  touche("tab");
  EXPECT_EQ(dispatch_.focus(), ordre[0]);
  touche("shift-tab");
  EXPECT_EQ(dispatch_.focus(), ordre[4]);
  // Enter and Space click the focused box; other keys do nothing.
  journal.clear();
  EXPECT_TRUE(touche("enter"));
  EXPECT_TRUE(touche("space"));
  EXPECT_FALSE(touche("ctrl-enter"));
  EXPECT_EQ(journal, (std::vector<std::string>{"e clavier1", "e clavier1"}));
  // The pointer's click carries its count.
  journal.clear();
  souris(BoutonEnfonce{BoutonSouris::gauche, {15, 15}, {}, 2});
  souris(BoutonRelache{BoutonSouris::gauche, {15, 15}, {}, 2});
  EXPECT_EQ(journal, (std::vector<std::string>{"a souris2"}));
}

TEST_F(Interaction, GlissementTenuHorsDeLaBoiteEtStyleActifDuGroupe) {
  std::vector<double> xs;
  bool actif = false;
  vue_ = [&] {
    auto r = div();
    auto b = boite(10, 10, 100, 20);
    b->id("curseur").groupe("g").sur_glisser([&](const PointeurDeplace& d, ContexteDeFenetre&) {
      xs.push_back(d.position.x);
    });
    auto dedans = div();
    dedans->style([](Style& s) { s.hauteur = Dimension::px(5); }).actif_du_groupe("g", [&](Style&) { actif = true; });
    b->enfant(std::move(dedans));
    r->enfant(std::move(b));
    return r;
  };
  image();
  souris(PointeurDeplace{{50, 20}, {}, {}});
  EXPECT_TRUE(xs.empty());
  souris(BoutonEnfonce{BoutonSouris::gauche, {50, 20}, {}, 1});
  actif = false;
  image();
  EXPECT_TRUE(actif);
  // Far outside the box, the drag goes on; the release anywhere ends it.
  souris(PointeurDeplace{{350, 250}, {}, BoutonSouris::gauche});
  souris(PointeurDeplace{{-20, 5}, {}, BoutonSouris::gauche});
  souris(BoutonRelache{BoutonSouris::gauche, {-20, 5}, {}, 1});
  souris(PointeurDeplace{{60, 20}, {}, {}});
  EXPECT_EQ(xs, (std::vector<double>{350, -20}));
  actif = false;
  image();
  EXPECT_FALSE(actif);
}

TEST(Ancrage, PlaceParLeCoinLeDecalageEtLaMarge) {
  const Bornes parent{100, 100, 50, 20};
  struct Cas {
    Ancrage a;
    float l, h;
    Bornes attendu;
  };
  const Cas cas[] = {
      {{.coin_du_parent = Coin::bas_gauche}, 60, 30, {100, 120, 60, 30}},
      {{.coin_du_parent = Coin::bas_droite, .coin = Coin::haut_droite}, 60, 30, {90, 120, 60, 30}},
      {{.coin_du_parent = Coin::haut_gauche, .coin = Coin::bas_gauche, .decalage = {0, -4}}, 60, 30, {100, 66, 60, 30}},
      {{.point = Point2{395, 10}}, 60, 30, {332, 10, 60, 30}},
      {{.point = Point2{2, 298}, .coin = Coin::bas_droite}, 60, 30, {8, 262, 60, 30}},
      // Larger than the room: from the left and top margins.
      {{.point = Point2{50, 50}}, 500, 400, {8, 8, 500, 400}},
  };
  for (const auto& c : cas) EXPECT_EQ(placer_ancre(c.a, parent, c.l, c.h, 400, 300), c.attendu);
}

TEST_F(Interaction, SuperpositionsPeintesApresLArbreParPrioriteAvecLeurEtat) {
  vue_ = [&] {
    auto r = div();
    auto bouton = boite(20, 20, 50, 20);
    bouton->id("menu").style([](Style& s) { s.fond = Couleur::rgb(0x000001); });
    auto haut = div();
    haut->style([](Style& s) {
      s.largeur = Dimension::px(30);
      s.hauteur = Dimension::px(10);
      s.fond = Couleur::rgb(0x000003);
    });
    auto carte = div();
    carte->id("carte").style([](Style& s) {
      s.largeur = Dimension::px(80);
      s.hauteur = Dimension::px(40);
      s.fond = Couleur::rgb(0x000002);
    });
    bouton->enfant(superposer(std::move(haut), {.point = Point2{0, 0}}, 2));
    bouton->enfant(superposer(std::move(carte), {.decalage = {0, 4}}, 1));
    r->enfant(std::move(bouton));
    auto apres = boite(200, 200, 10, 10);
    apres->style([](Style& s) { s.fond = Couleur::rgb(0x000004); });
    r->enfant(std::move(apres));
    return r;
  };
  image();
  std::vector<std::pair<std::uint32_t, Bornes>> peints;
  for (const auto& p : cx_.scene().primitives())
    if (const auto* q = std::get_if<Quadrilatere>(&p))
      peints.emplace_back(static_cast<std::uint32_t>(q->fond.b * 255 + 0.5f), q->bornes);
  ASSERT_EQ(peints.size(), 4u);
  EXPECT_EQ(peints[0].first, 1u);
  EXPECT_EQ(peints[1].first, 4u);
  EXPECT_EQ(peints[2], (std::pair<std::uint32_t, Bornes>{2u, {20, 44, 80, 40}}));
  EXPECT_EQ(peints[3], (std::pair<std::uint32_t, Bornes>{3u, {8, 8, 30, 10}}));
}

TEST_F(Interaction, InfoBulleApresUnRepos) {
  int construites = 0;
  vue_ = [&] {
    auto r = div();
    auto b = boite(10, 10, 100, 30);
    b->id("b").info_bulle([&](ContexteDeFenetre&) -> ElementBoite {
      ++construites;
      auto bulle = div();
      bulle->style([](Style& s) {
        s.largeur = Dimension::px(40);
        s.hauteur = Dimension::px(12);
        s.fond = Couleur::rgb(0x00ff00);
      });
      return bulle;
    });
    r->enfant(std::move(b));
    return r;
  };
  auto bulle = [&]() -> std::optional<Bornes> {
    for (const auto& p : cx_.scene().primitives())
      if (const auto* q = std::get_if<Quadrilatere>(&p); q && q->fond == Couleur::rgb(0x00ff00)) return q->bornes;
    return std::nullopt;
  };
  image();
  souris(PointeurDeplace{{30, 20}, {}, {}});
  ASSERT_TRUE(cx_.echeance_d_image());
  EXPECT_EQ(*cx_.echeance_d_image(), maintenant_ + delai_d_info_bulle);
  // A move restarts the rest.
  maintenant_ += 300ms;
  souris(PointeurDeplace{{40, 22}, {}, {}});
  maintenant_ += 300ms;
  image();
  EXPECT_FALSE(bulle());
  maintenant_ += 200ms;
  image();
  ASSERT_TRUE(bulle());
  EXPECT_EQ(*bulle(), (Bornes{40, 42, 40, 12}));
  // A press hides it until the pointer leaves and comes back.
  souris(BoutonEnfonce{BoutonSouris::gauche, {40, 22}, {}, 1});
  EXPECT_FALSE(bulle());
  maintenant_ += 1s;
  image();
  EXPECT_FALSE(bulle());
  souris(PointeurDeplace{{300, 200}, {}, {}});
  souris(PointeurDeplace{{50, 20}, {}, {}});
  maintenant_ += 600ms;
  image();
  EXPECT_TRUE(bulle());
  souris(PointeurDeplace{{300, 200}, {}, {}});
  EXPECT_FALSE(bulle());
}

TEST_F(Interaction, ArbreAccessibleEnTexte) {
  int augmentations = 0;
  vue_ = [&] {
    auto r = div();
    r->accessible({.role = RoleAccessible::liste_d_onglets, .nom = "Navigation"});
    for (int i = 0; i < 2; ++i) {
      auto o = boite(10 + 60.0f * static_cast<float>(i), 10, 50, 20);
      o->id("o" + std::to_string(i)).arret_de_tabulation();
      o->accessible({.role = RoleAccessible::onglet, .nom = i ? "Réglages" : "Accueil", .selectionne = i == 0});
      r->enfant(std::move(o));
    }
    auto c = boite(10, 50, 100, 20);
    c->accessible({.role = RoleAccessible::curseur,
                   .nom = "Volume",
                   .valeur = "40 %",
                   .valeur_numerique = 40,
                   .minimum = 0,
                   .maximum = 100,
                   .pas = 5,
                   .actions = {{"augmenter", [&](ContexteDeFenetre&) { ++augmentations; }}, {"diminuer", {}}}});
    r->enfant(std::move(c));
    return r;
  };
  image();
  touche("tab");
  EXPECT_EQ(cx_.accessibilite().texte(),
            "liste d'onglets \"Navigation\"\n"
            "  onglet \"Accueil\" sélectionné focalisable focalisé\n"
            "  onglet \"Réglages\" non sélectionné focalisable\n"
            "  curseur \"Volume\" valeur=\"40 %\" 40 [0, 100] pas 5 actions=augmenter,diminuer\n");
  const auto* n = cx_.accessibilite().chercher(RoleAccessible::curseur, "Volume");
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(cx_.accessibilite().executer(*n, "augmenter", cx_));
  EXPECT_FALSE(cx_.accessibilite().executer(*n, "activer", cx_));
  EXPECT_EQ(augmentations, 1);
}

TEST_F(Interaction, TexteSurUneLigneEllipseEtLignesLimitees) {
  // The test text system: 7 px a byte at 14 px.
  std::vector<std::string> lignes;
  vue_ = [&] {
    auto r = div();
    r->style([](Style& s) { s.direction = DirectionFlex::colonne; });
    auto ligne = div();
    ligne->style([](Style& s) { s.largeur = Dimension::px(70); });
    auto t1 = texte("un deux trois quatre");
    t1->une_ligne();
    ligne->enfant(std::move(t1));
    r->enfant(std::move(ligne));
    auto coupee = div();
    coupee->style([](Style& s) {
      s.largeur = Dimension::px(70);
      s.debordement = Debordement::cache;
    });
    auto t2 = texte("abcdefghijklmnop");
    t2->ellipse();
    coupee->enfant(std::move(t2));
    r->enfant(std::move(coupee));
    auto courte = div();
    courte->style([](Style& s) { s.largeur = Dimension::px(200); });
    auto t3 = texte("abc");
    t3->ellipse();
    courte->enfant(std::move(t3));
    r->enfant(std::move(courte));
    auto bornee = div();
    bornee->id("bornee").style([](Style& s) { s.largeur = Dimension::px(42); });
    auto t4 = texte("aa bb cc dd ee");
    t4->lignes_max(2);
    bornee->enfant(std::move(t4));
    r->enfant(std::move(bornee));
    return r;
  };
  image();
  for (const auto& p : cx_.scene().primitives())
    if (const auto* l = std::get_if<LigneDeTexte>(&p)) lignes.push_back(l->texte);
  EXPECT_EQ(lignes, (std::vector<std::string>{"un deux trois quatre", "abcdefg\u2026", "abc", "aa bb ", "cc dd "}));
}

TEST_F(Interaction, PorteesStyleesSurUneLigneOuRetournees) {
  // 14 px text: 7 px a byte; 20 px text: 10 px a byte, lines of 26 px.
  bool une_ligne = false;
  vue_ = [&] {
    auto r = div();
    auto boite = div();
    boite->style([](Style& s) { s.largeur = Dimension::px(100); });
    auto t = texte_riche({{"aa bb ", {}},
                          {"CCC", {.taille = Dimension::px(20), .couleur = Couleur::rgb(0xff0000)}, {}, true},
                          {" dd ee", {}, Couleur::rgb(0x00ff00)}});
    if (une_ligne) t->une_ligne();
    boite->enfant(std::move(t));
    r->enfant(std::move(boite));
    return r;
  };
  using Vu = std::tuple<std::string, float, float>;
  // Positions to a hundredth of a pixel.
  const auto lignes = [&] {
    std::vector<Vu> v;
    for (const auto& p : cx_.scene().primitives())
      if (const auto* l = std::get_if<LigneDeTexte>(&p))
        v.emplace_back(l->texte, std::round(l->x * 100) / 100, std::round(l->y * 100) / 100);
    return v;
  };
  const auto bandes = [&] {
    std::vector<Bornes> v;
    for (const auto& p : cx_.scene().primitives())
      if (const auto* q = std::get_if<Quadrilatere>(&p)) v.push_back(q->bornes);
    return v;
  };
  image();
  // "aa bb " (42 px) and "CCC" (30 px) fit in 100; " dd" (21 px) still
  // fits, " dd ee" does not: the third span breaks after "dd". The 20 px
  // span sets the first line's height (26), the 14 px spans sit on its
  // bottom.
  const float h14 = 14 * 1.3f, h20 = 20 * 1.3f;
  EXPECT_EQ(lignes(), (std::vector<Vu>{{"aa bb ", 0, 7.8f}, {"CCC", 42, 0}, {" dd ", 72, 7.8f},
                                       {"ee", 0, 26}}));
  // The underline under CCC, the background of the third span's pieces.
  const auto b = bandes();
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0], (Bornes{42, std::round(h20 * 0.84f), 30, 1}));
  EXPECT_EQ(b[1], (Bornes{72, 0, 21, h20}));
  EXPECT_EQ(b[2], (Bornes{0, h20, 14, h14}));
  une_ligne = true;
  image();
  EXPECT_EQ(lignes(), (std::vector<Vu>{{"aa bb ", 0, 7.8f}, {"CCC", 42, 0}, {" dd ee", 72, 7.8f}}));
}

}  // namespace
}  // namespace orvath::cadriciel::cadre
