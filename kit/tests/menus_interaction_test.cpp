// Menus, context menus, menu buttons, pickers and the long list driven on
// the headless platform, frame by frame under the test clock: the hover
// delay of submenus, the host's close and reopen, where panels land, keys
// through the real dispatch, and the long list's scrollbar and its drag.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "cadriciel/cadre/tests/systeme_de_texte_d_essai.hpp"
#include "cadriciel/plateforme/essai/fenetre_essai.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/arc.hpp"
#include "kit/list.hpp"
#include "kit/menu_contextuel.hpp"
#include "kit/picker.hpp"
#include "kit/tests/controles_essai.hpp"

namespace orvath::kit {
namespace {

using namespace std::chrono_literals;
namespace plateforme = cadriciel::plateforme;
using cadre::Bornes;
using cadre::Dimension;
using cadre::RoleAccessible;
using cadre::Style;
using plateforme::BoutonEnfonce;
using plateforme::BoutonRelache;
using plateforme::BoutonSouris;
using plateforme::PointeurDeplace;

constexpr float L = 640, H = 400;

class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    auto p = plateforme::essai::PlateformeEssai::creer();
    ASSERT_TRUE(p);
    plateforme_ = std::move(*p);
    app_ = std::make_unique<cadre::Application>(*plateforme_);
    install_theme(*app_);
    actifs_ = essai::icones_du_kit_par_chemin();
    app_->fixer_source_d_actifs(actifs_.get());
    cx_.fixer_application(app_.get());
    cx_.fixer_horloge([this] { return plateforme_->maintenant(); });
  }
  void TearDown() override { racine_.reset(); }

  void image() {
    racine_ = cadre::div();
    racine_->style([](Style& s) {
      s.largeur = Dimension::px(L);
      s.hauteur = Dimension::px(H);
    });
    vue(*racine_);
    cx_.fixer_instant(plateforme_->maintenant());
    app_->executer([&] { cx_.dessiner(*racine_, L, H); });
  }
  void souris(const plateforme::EvenementDEntree& e) {
    app_->executer([&] { cx_.souris(e); });
    image();
  }
  void bouger(double x, double y) { souris(PointeurDeplace{{x, y}, {}, {}}); }
  void clic(double x, double y, BoutonSouris b = BoutonSouris::gauche) {
    bouger(x, y);
    souris(BoutonEnfonce{b, {x, y}, {}, 1});
    souris(BoutonRelache{b, {x, y}, {}, 1});
  }
  void clic_sur(const std::string& nom) {
    const Bornes b = bornes(RoleAccessible::element_de_menu, nom);
    clic(b.x + b.largeur / 2, b.y + b.hauteur / 2);
  }
  void sur(const std::string& nom) {
    const Bornes b = bornes(RoleAccessible::element_de_menu, nom);
    bouger(b.x + b.largeur / 2, b.y + b.hauteur / 2);
  }
  bool touche(const char* t, std::optional<std::string> car = std::nullopt) {
    auto f = plateforme::Frappe::analyser(t);
    f->caractere = std::move(car);
    const bool prise = app_->executer([&] { return dispatch_.frappe(*f, plateforme_->maintenant()); });
    image();
    return prise;
  }
  // Moves the clock, running the timers due, then draws.
  void avancer(std::chrono::milliseconds d) {
    plateforme_->avancer(d);
    image();
  }
  const cadre::NoeudAccessible* noeud(RoleAccessible r, const std::string& nom) const {
    return cx_.accessibilite().chercher(r, nom);
  }
  bool montre(const std::string& nom) const { return noeud(RoleAccessible::element_de_menu, nom) != nullptr; }
  Bornes bornes(RoleAccessible r, const std::string& nom) const {
    const auto* n = noeud(r, nom);
    EXPECT_TRUE(n) << nom << "\n" << cx_.accessibilite().texte();
    return n ? n->bornes : Bornes{};
  }
  // The cards shown, in painting order.
  std::vector<Bornes> cartes() const {
    std::vector<Bornes> r;
    for (const auto& n : cx_.accessibilite().noeuds())
      if (n.description.role == RoleAccessible::menu) r.push_back(n.bornes);
    return r;
  }
  static std::unique_ptr<cadre::Div> place(float x, float y, float l, float h) {
    auto d = essai::place(x, y, l, h);
    return d;
  }

  std::unique_ptr<plateforme::essai::PlateformeEssai> plateforme_;
  std::unique_ptr<cadre::Application> app_;
  std::unique_ptr<cadre::SourceDActifs> actifs_;
  cadre::CarteDesTouches carte_;
  cadre::ArbreDeDispatch dispatch_{carte_};
  cadre::essai::SystemeDeTexteDEssai texte_;
  cadre::ContexteDeFenetre cx_{dispatch_, &texte_};
  std::function<void(cadre::Div&)> vue;
  std::unique_ptr<cadre::Div> racine_;
};

// A menu button at (x, y), 80 × 28, with "Ouvrir", "Partager" (a submenu:
// "Lien", "Courriel") and "Supprimer".
class BoutonDeMenu : public Menus {
 protected:
  void installer(float x, float y, Corner coin = Corner::TopLeft) {
    vue = [this, x, y, coin](cadre::Div& page) {
      auto b = place(x, y, 80, 28);
      PMenuButton m;
      m.id = "p-options";
      auto t = cadre::div();
      t->style([](Style& s) {
        s.largeur = Dimension::px(80);
        s.hauteur = Dimension::px(28);
      });
      m.trigger = std::make_shared<ElementBoite>(std::move(t));
      m.corner = coin;
      m.menu = menu_builder([this](PCloser c, ContexteDeFenetre&, Application&) {
        fermeur = c;
        PMenu menu;
        menu.item(MenuItem::de("ouvrir", "Ouvrir", on_click([this](const Clic&, ContexteDeFenetre&, Application&) {
          ++ouvertures;
        })));
        MenuItem partager = MenuItem::de("partager", "Partager");
        partager.submenu = menu_builder([this](PCloser, ContexteDeFenetre&, Application&) {
          PMenu s;
          s.item(MenuItem::de("lien", "Lien", on_click([this](const Clic&, ContexteDeFenetre&, Application&) {
            ++liens;
          })));
          s.item(MenuItem::de("courriel", "Courriel", on_click([](const Clic&, ContexteDeFenetre&, Application&) {})));
          return s;
        });
        menu.item(std::move(partager));
        MenuItem supprimer = MenuItem::de("supprimer", "Supprimer", on_click([](const Clic&, ContexteDeFenetre&, Application&) {}));
        supprimer.danger = true;
        supprimer.shortcut = "ctrl-d";
        menu.item(std::move(supprimer));
        return menu;
      });
      b->enfant(std::move(m).element());
      page.enfant(std::move(b));
    };
    image();
  }
  void ouvrir() {
    const Bornes b = declencheur();
    clic(b.x + 10, b.y + 10);
    avancer(200ms);
  }
  Bornes declencheur() const {
    for (const auto& n : cx_.accessibilite().noeuds())
      if (n.description.role == RoleAccessible::bouton) return n.bornes;
    return {};
  }
  PCloser fermeur;
  int ouvertures = 0;
  int liens = 0;
};

TEST_F(BoutonDeMenu, UnSousMenuSeMontreApres180msDeReposEtPasAvant) {
  installer(20, 20);
  ouvrir();
  ASSERT_TRUE(montre("Partager"));
  sur("Partager");
  avancer(179ms);
  EXPECT_FALSE(montre("Lien"));
  avancer(1ms);
  EXPECT_TRUE(montre("Lien"));
  // Its card sits right of the row, 8 px away, its first row level with it.
  const Bornes rangee = bornes(RoleAccessible::element_de_menu, "Partager");
  avancer(200ms);
  const auto c = cartes();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_FLOAT_EQ(c[1].x, rangee.droite() + 8);
  EXPECT_FLOAT_EQ(c[1].y, rangee.y - 6);

  // Moving to another row before the delay cancels the showing.
  clic(declencheur().x + 10, declencheur().y + 10);  // closes
  avancer(200ms);
  ouvrir();
  sur("Partager");
  avancer(100ms);
  sur("Ouvrir");
  avancer(300ms);
  EXPECT_FALSE(montre("Lien"));
}

TEST_F(BoutonDeMenu, TraverserUneLigneSimpleVersLeSousMenuOuvertLeGarde) {
  installer(20, 20);
  ouvrir();
  sur("Partager");
  avancer(200ms);
  ASSERT_TRUE(montre("Lien"));
  // Over "Supprimer" (a plain row): a hide is pending...
  sur("Supprimer");
  avancer(100ms);
  EXPECT_TRUE(montre("Lien"));
  // ...and entering the submenu within the delay cancels it.
  sur("Lien");
  avancer(400ms);
  EXPECT_TRUE(montre("Lien"));
  const auto* partager = noeud(RoleAccessible::element_de_menu, "Partager");
  ASSERT_TRUE(partager);
  // A plain row left alone hides it after the delay.
  sur("Ouvrir");
  avancer(180ms);
  EXPECT_FALSE(montre("Lien"));
}

TEST_F(BoutonDeMenu, OuvrirFermerRouvrirEn170msResteOuvertEtDeuxFermeturesFontUneTache) {
  installer(20, 20);
  ouvrir();
  ASSERT_TRUE(fermeur);
  app_->executer([&] { (*fermeur)(cx_, *app_); });
  image();
  avancer(100ms);
  EXPECT_TRUE(montre("Ouvrir")) << "still drawn while it fades";
  clic(declencheur().x + 10, declencheur().y + 10);  // a click while closing reopens
  avancer(300ms);
  EXPECT_TRUE(montre("Ouvrir"));

  // Two closes, 100 ms apart: gone 170 ms after the first.
  app_->executer([&] { (*fermeur)(cx_, *app_); });
  avancer(100ms);
  app_->executer([&] { (*fermeur)(cx_, *app_); });
  avancer(69ms);
  EXPECT_TRUE(montre("Ouvrir"));
  avancer(1ms);
  EXPECT_FALSE(montre("Ouvrir"));
}

TEST_F(BoutonDeMenu, FlechesEntreeEchapEtRaccourcisParLeVraiDispatch) {
  installer(20, 20);
  const cadre::IdFocus avant = dispatch_.nouvelle_poignee();
  dispatch_.focaliser(avant);
  ouvrir();
  EXPECT_NE(dispatch_.focus(), avant) << "the menu takes the keyboard";
  EXPECT_TRUE(touche("down"));
  EXPECT_TRUE(touche("enter"));
  EXPECT_EQ(ouvertures, 1);
  avancer(200ms);
  EXPECT_FALSE(montre("Ouvrir"));
  EXPECT_EQ(dispatch_.focus(), avant) << "the focus is given back";

  // Type-ahead, then Right opens the submenu with the keyboard on its
  // first row; Escape there closes only it, then the whole menu.
  ouvrir();
  EXPECT_TRUE(touche("p", "p"));
  EXPECT_TRUE(touche("right"));
  avancer(200ms);
  ASSERT_TRUE(montre("Lien"));
  EXPECT_TRUE(touche("enter"));
  EXPECT_EQ(liens, 1) << "the submenu starts on its first row";
  avancer(200ms);
  ouvrir();
  touche("p", "p");
  touche("right");
  avancer(200ms);
  EXPECT_TRUE(touche("escape"));
  avancer(200ms);
  EXPECT_FALSE(montre("Lien"));
  EXPECT_TRUE(montre("Ouvrir"));
  EXPECT_TRUE(touche("escape"));
  avancer(200ms);
  EXPECT_FALSE(montre("Ouvrir"));
  EXPECT_EQ(dispatch_.focus(), avant);

  // A question mark is not the menu's: it propagates.
  ouvrir();
  EXPECT_FALSE(touche("shift-,", "?"));
}

TEST_F(BoutonDeMenu, UnePressionDansLeSousMenuGardeLeMenuAilleursLeFerme) {
  installer(20, 20);
  ouvrir();
  sur("Partager");
  avancer(200ms);
  const Bornes c = cartes()[1];
  souris(BoutonEnfonce{BoutonSouris::gauche, {c.x + 4, c.bas() - 3}, {}, 1});
  souris(BoutonRelache{BoutonSouris::gauche, {c.x + 4, c.bas() - 3}, {}, 1});
  avancer(200ms);
  EXPECT_TRUE(montre("Ouvrir"));
  souris(BoutonEnfonce{BoutonSouris::gauche, {600, 380}, {}, 1});
  avancer(200ms);
  EXPECT_FALSE(montre("Ouvrir"));
}

TEST_F(BoutonDeMenu, PlacementsDesPanneaux) {
  // BottomRight: above the trigger, right-aligned, 6 px away.
  installer(300, 300, Corner::BottomRight);
  ouvrir();
  Bornes t = declencheur();
  auto c = cartes();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_FLOAT_EQ(c[0].droite(), t.droite());
  EXPECT_FLOAT_EQ(c[0].bas(), t.y - 6);
  clic(t.x + 10, t.y + 10);
  avancer(200ms);
  // TopLeft: below, left-aligned, 6 px away.
  installer(100, 40, Corner::TopLeft);
  ouvrir();
  t = declencheur();
  c = cartes();
  EXPECT_FLOAT_EQ(c[0].x, t.x);
  EXPECT_FLOAT_EQ(c[0].y, t.bas() + 6);
  clic(t.x + 10, t.y + 10);
  avancer(200ms);
  // Near the right edge the submenu moves left and ends 8 px before it.
  installer(L - 250, 40, Corner::TopLeft);
  ouvrir();
  sur("Partager");
  avancer(400ms);
  c = cartes();
  ASSERT_EQ(c.size(), 2u);
  EXPECT_FLOAT_EQ(c[1].droite(), L - 8);
}

// A context menu over a 200 × 40 box at (40, 40).
class MenuContextuel : public Menus {
 protected:
  void installer(std::optional<PSpotStyle> spot = std::nullopt) {
    vue = [this, spot](cadre::Div& page) {
      auto b = place(40, 40, 200, 40);
      PContextMenu c;
      c.id = "p-ligne";
      c.spot = spot;
      c.open_request = demande;
      auto t = cadre::div();
      t->style([](Style& s) {
        s.largeur = Dimension::px(200);
        s.hauteur = Dimension::px(40);
      });
      c.child = std::make_shared<ElementBoite>(std::move(t));
      c.menu = menu_builder([](PCloser, ContexteDeFenetre&, Application&) {
        PMenu m;
        m.item(MenuItem::de("lu", "Marquer comme lu", on_click([](const Clic&, ContexteDeFenetre&, Application&) {})));
        m.separator();
        m.item(MenuItem::de("quitter", "Quitter", on_click([](const Clic&, ContexteDeFenetre&, Application&) {})));
        return m;
      });
      b->enfant(std::move(c).element());
      page.enfant(std::move(b));
    };
    image();
  }
  std::uint64_t demande = 0;
};

TEST_F(MenuContextuel, UnClicDroitOuvreAuPointeurEtUnAutreLeReancre) {
  installer();
  clic(100, 60, BoutonSouris::droit);
  avancer(200ms);
  auto c = cartes();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_FLOAT_EQ(c[0].x, 100);
  EXPECT_FLOAT_EQ(c[0].y, 60);
  clic(220, 70, BoutonSouris::droit);
  avancer(200ms);
  c = cartes();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_FLOAT_EQ(c[0].x, 220);
  EXPECT_FLOAT_EQ(c[0].y, 70);
  // Near the corner it stays 8 px inside the window.
  souris(BoutonEnfonce{BoutonSouris::gauche, {600, 380}, {}, 1});
  avancer(200ms);
  // A box at the bottom right: a right click at the window's corner.
  vue = [](cadre::Div& page) {
    auto b = essai::place(L - 60, H - 30, 60, 30);
    PContextMenu c;
    c.id = "p-coin";
    auto t = cadre::div();
    t->style([](Style& s) {
      s.largeur = Dimension::px(60);
      s.hauteur = Dimension::px(30);
    });
    c.child = std::make_shared<ElementBoite>(std::move(t));
    c.menu = menu_builder([](PCloser, ContexteDeFenetre&, Application&) {
      PMenu m;
      m.item(MenuItem::de("a", "Action", on_click([](const Clic&, ContexteDeFenetre&, Application&) {})));
      return m;
    });
    b->enfant(std::move(c).element());
    page.enfant(std::move(b));
  };
  image();
  clic(L - 5, H - 5, BoutonSouris::droit);
  avancer(200ms);
  c = cartes();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_FLOAT_EQ(c[0].droite(), L - 8);
  EXPECT_FLOAT_EQ(c[0].bas(), H - 8);
}

TEST_F(MenuContextuel, LeVoileDuProjecteurFermeAuClicEtRendLeFocus) {
  PSpotStyle spot;
  spot.radius = 14;
  spot.render_thing = std::make_shared<const std::function<ElementBoite(ContexteDeFenetre&, Application&)>>(
      [](ContexteDeFenetre&, Application&) -> ElementBoite { return cadre::div(); });
  installer(spot);
  const cadre::IdFocus avant = dispatch_.nouvelle_poignee();
  dispatch_.focaliser(avant);
  demande = 1;
  image();
  avancer(400ms);
  ASSERT_TRUE(montre("Quitter"));
  // The card lies under the lifted element, 10 px below it.
  const auto c = cartes();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_FLOAT_EQ(c[0].x, 40);
  EXPECT_FLOAT_EQ(c[0].y, 40 + 40 + 10);
  // A right click on the veil closes, with its exit, and the focus is back.
  souris(BoutonEnfonce{BoutonSouris::droit, {500, 300}, {}, 1});
  EXPECT_EQ(dispatch_.focus(), avant);
  avancer(100ms);
  EXPECT_TRUE(montre("Quitter"));
  avancer(100ms);
  EXPECT_FALSE(montre("Quitter"));
  // The same request does not open it again; a higher one does.
  avancer(10ms);
  EXPECT_FALSE(montre("Quitter"));
  demande = 2;
  image();
  EXPECT_TRUE(montre("Quitter"));
}

TEST(PlacementDuProjecteur, CoupeOmbreEtMarges) {
  struct Cas {
    const char* nom;
    Bornes t;
    bool pilule;
    bool trailing;
    float thing_h, thing_x, card_x, card_y, pill_x;
    bool coupe;
  };
  // Window 640 × 400; card 200 × 100 measured; pill 300 × 48 when there.
  const std::vector<Cas> cas = {
      {"en place", {100, 150, 300, 40}, false, false, 40, 100, 100, 200, 100, false},
      // Taller than the room: cut to 400 + 10 − 100 − 44 = 266 px.
      {"trop haut", {100, 20, 300, 900}, false, false, 266, 100, 100, 266 + 12 + 10, 100, true},
      // With a pill the room is 400 − 48 − 100 − 44 = 208 px.
      {"pilule", {100, 20, 300, 900}, true, false, 208, 100, 100, 12 + 48 + 10 + 208 + 10, 100, true},
      // Trailing: ends on the element's right edge, moved left to keep
      // 12 px from the window's right edge and 12 px from its left edge.
      {"à droite", {400, 150, 230, 40}, true, true, 40, 640 - 12 - 230, 640 - 12 - 200, 200, 640 - 12 - 300, false},
      {"à gauche", {-50, 150, 100, 40}, true, true, 40, 12, 12, 200, 12, false},
  };
  for (const auto& c : cas) {
    const auto l = spot_layout(640, 400, c.t, c.pilule, std::nullopt, std::pair{200.0f, 100.0f}, 0, c.trailing);
    EXPECT_FLOAT_EQ(l.thing_h, c.thing_h) << c.nom;
    EXPECT_FLOAT_EQ(l.thing_x, c.thing_x) << c.nom;
    EXPECT_FLOAT_EQ(l.card_x, c.card_x) << c.nom;
    EXPECT_FLOAT_EQ(l.card_y, c.card_y) << c.nom;
    if (c.pilule) {
      EXPECT_FLOAT_EQ(l.pill_x, c.pill_x) << c.nom;
    }
    EXPECT_EQ(l.cut, c.coupe) << c.nom;
  }
  // Never under 72 px, even in a tiny window.
  const auto l = spot_layout(300, 150, {10, 10, 100, 500}, false, std::nullopt, std::pair{200.0f, 120.0f}, 0, false);
  EXPECT_FLOAT_EQ(l.thing_h, 72);
  // Before measuring: 300 × 48 pill, 200 px card, height from the entries.
  std::vector<MenuEntry> e(5);
  e[0].kind = MenuEntryKind::Header;
  e[1].kind = MenuEntryKind::Item;
  e[2].kind = MenuEntryKind::Separator;
  e[3].kind = MenuEntryKind::Disabled;
  e[4].kind = MenuEntryKind::Custom;
  EXPECT_FLOAT_EQ(estimated_card_height(e), 12 + 33 + 30 + 9 + 30 + 30);
  EXPECT_FLOAT_EQ(estimated_card_height({}), 12);
  const auto m = spot_layout(640, 400, {100, 150, 300, 40}, true, std::nullopt, std::nullopt, 54, false);
  EXPECT_FLOAT_EQ(m.pill_w, 300);
  EXPECT_FLOAT_EQ(m.card_w, 200);
  EXPECT_FLOAT_EQ(m.card_h, 54);
}

// Pickers.
class Selecteur : public Menus {
 protected:
  void installer(bool puces, bool desactive) {
    vue = [this, puces, desactive](cadre::Div& page) {
      auto b = place(20, 20, 400, 40);
      PPicker p("p-langue", {"Français", "English", "Deutsch"}, choix);
      p.chips = puces;
      p.disabled = desactive;
      p.on_change = on_change<std::size_t>([this](std::size_t i, ContexteDeFenetre&, Application&) {
        choix = i;
        ++rapports;
      });
      b->enfant(std::move(p).element());
      page.enfant(std::move(b));
    };
    image();
  }
  std::size_t choix = 0;
  int rapports = 0;
};

TEST_F(Selecteur, LaFaceOuvreSonMenuEtLesFlechesChangentSansOuvrir) {
  installer(false, false);
  const Bornes f = bornes(RoleAccessible::bouton, "Français");
  clic(f.x + 5, f.y + 5);
  avancer(200ms);
  ASSERT_TRUE(montre("English"));
  clic_sur("Deutsch");
  EXPECT_EQ(choix, 2u);
  avancer(200ms);
  EXPECT_FALSE(montre("English"));
  // The face has the focus back: Up and Down change without opening.
  EXPECT_TRUE(touche("down"));
  EXPECT_EQ(choix, 2u) << "clamped at the last";
  EXPECT_TRUE(touche("up"));
  EXPECT_EQ(choix, 1u);
  EXPECT_FALSE(montre("Deutsch"));
  EXPECT_TRUE(touche("enter"));
  avancer(200ms);
  EXPECT_TRUE(montre("Deutsch"));
  // The open menu takes Enter itself (its highlight starts on the choice).
  EXPECT_TRUE(touche("enter"));
  EXPECT_EQ(choix, 1u);
  EXPECT_EQ(rapports, 4);
}

TEST_F(Selecteur, DesactiveIlNeRapporteRienDansLesDeuxStyles) {
  for (bool puces : {false, true}) {
    installer(puces, true);
    for (const auto& n : cx_.accessibilite().noeuds())
      if (n.description.role == RoleAccessible::bouton) clic(n.bornes.x + 4, n.bornes.y + 4);
    avancer(200ms);
    EXPECT_FALSE(montre("English"));
    EXPECT_EQ(rapports, 0) << (puces ? "chips" : "face");
  }
  installer(true, false);
  const Bornes b = bornes(RoleAccessible::bouton, "Deutsch");
  clic(b.x + 4, b.y + 4);
  EXPECT_EQ(choix, 2u);
}

// The long list: 40 px rows in a 200 px viewport (an 8 px thumb would be
// raised to 32), or rows of the given heights.
class ListeLongue : public Menus {
 protected:
  void installer(std::size_t n, std::function<float(std::size_t)> hauteur) {
    etat = std::make_shared<cadre::EtatDeListe>(n, 40);
    hauteurs = std::move(hauteur);
    vue = [this](cadre::Div& page) {
      auto b = place(20, 20, 300, 200);
      PLongList l{"p-liste", "Messages", etat,
                  std::make_shared<const std::function<ElementBoite(std::size_t, ContexteDeFenetre&, Application&)>>(
                      [this](std::size_t i, ContexteDeFenetre&, Application&) -> ElementBoite {
                        auto r = cadre::div();
                        r->style([&](Style& s) { s.hauteur = Dimension::px(hauteurs(i)); });
                        return r;
                      })};
      b->enfant(std::move(l).element());
      page.enfant(std::move(b));
    };
    image();
    image();
  }
  std::optional<Bornes> pouce() const {
    for (const auto& p : cx_.scene().primitives())
      if (const auto* q = std::get_if<cadre::Quadrilatere>(&p))
        if (q->bornes.largeur == 5 || q->bornes.largeur == 7) return q->bornes;
    return std::nullopt;
  }
  std::shared_ptr<cadre::EtatDeListe> etat;
  std::function<float(std::size_t)> hauteurs;
};

TEST_F(ListeLongue, PasDeBarreQuandToutTientEtUnPouceDe32SurUneTresLongueListe) {
  installer(5, [](std::size_t) { return 40.0f; });
  EXPECT_FALSE(pouce());
  installer(100000, [](std::size_t i) { return i % 3 == 0 ? 60.0f : 30.0f; });
  const auto p = pouce();
  ASSERT_TRUE(p);
  EXPECT_FLOAT_EQ(p->hauteur, 32);
  EXPECT_FLOAT_EQ(p->y, 20);
}

TEST_F(ListeLongue, LePouceTouchantLesBoutsEtLeGlissementBorne) {
  installer(50, [](std::size_t) { return 40.0f; });  // 2000 px: thumb 20 → 32
  auto p = pouce();
  ASSERT_TRUE(p);
  EXPECT_FLOAT_EQ(p->y, 20) << "at the top";
  etat->defiler_a(1e9f);
  image();
  p = pouce();
  EXPECT_FLOAT_EQ(p->bas(), 220) << "at the end the thumb touches the track's bottom";
  // Dragging above the track clamps to the top, below it to the end.
  const float x = p->x + 2, y = p->y + 10;
  souris(PointeurDeplace{{x, y}, {}, {}});
  souris(BoutonEnfonce{BoutonSouris::gauche, {x, y}, {}, 1});
  souris(PointeurDeplace{{x, -300}, {}, BoutonSouris::gauche});
  EXPECT_FLOAT_EQ(etat->haut(), 0);
  souris(PointeurDeplace{{x, 900}, {}, BoutonSouris::gauche});
  EXPECT_FLOAT_EQ(etat->haut(), 2000 - 200);
  // The centre of the thumb follows the pointer in between.
  souris(PointeurDeplace{{x, 20 + 16 + (200 - 32) / 2.0}, {}, BoutonSouris::gauche});
  EXPECT_NEAR(etat->haut(), 900, 0.01);
  // A release far outside ends the drag.
  souris(BoutonRelache{BoutonSouris::gauche, {900, 900}, {}, 1});
  EXPECT_FALSE(etat->glissement_en_cours());
}

TEST_F(ListeLongue, DesLignesQuiGrandissentPendantLeGlissementLaissentLePouceImmobile) {
  float h = 40;
  installer(50, [&h](std::size_t i) { return i < 10 ? h : 40.0f; });
  etat->defiler_a(1000);
  image();
  const auto p = pouce();
  ASSERT_TRUE(p);
  const float x = p->x + 2, y = p->y + 10;
  souris(PointeurDeplace{{x, y}, {}, {}});
  souris(BoutonEnfonce{BoutonSouris::gauche, {x, y}, {}, 1});
  souris(PointeurDeplace{{x, y + 1}, {}, BoutonSouris::gauche});
  const auto pendant = pouce();
  ASSERT_TRUE(pendant);
  // Rows above the viewport grow (measured again when they come back into
  // view, here as set heights).
  h = 80;
  for (std::size_t i = 0; i < 10; ++i) etat->fixer_hauteur(i, 80);
  image();
  EXPECT_FLOAT_EQ(pouce()->y, pendant->y);
  souris(BoutonRelache{BoutonSouris::gauche, {x, y + 1}, {}, 1});
  EXPECT_NE(pouce()->y, pendant->y) << "after the drag the thumb follows the new heights";
}

TEST_F(ListeLongue, SeulesLesLignesVisiblesSontConstruitesEtLaMoletteDefile) {
  std::size_t construites = 0;
  installer(100000, [&](std::size_t) {
    ++construites;
    return 25.0f;
  });
  EXPECT_LT(construites, 40u);
  const auto avant = construites;
  souris(plateforme::Molette{{100, 100}, plateforme::DeltaEnLignes{0, 3}, {}});
  EXPECT_FLOAT_EQ(etat->haut(), 60);
  EXPECT_LT(construites - avant, 40u);
}

TEST(CheminDArc, SegmentsParTour) {
  EXPECT_EQ(points_d_arc({0, 0}, 10, 0, 0.004f).size(), 2u);
  EXPECT_EQ(points_d_arc({0, 0}, 10, 0, 1).size(), 97u);
  EXPECT_EQ(points_d_arc({0, 0}, 10, 0.25f, 0.5f).size(), 25u);
  const auto p = points_d_arc({50, 50}, 10, 0, 0.25f);
  // 0 turns at 12 o'clock, a quarter at 3 o'clock (clockwise, y down).
  EXPECT_NEAR(p.front().x, 50, 1e-4);
  EXPECT_NEAR(p.front().y, 40, 1e-4);
  EXPECT_NEAR(p.back().x, 60, 1e-4);
  EXPECT_NEAR(p.back().y, 50, 1e-4);
  EXPECT_TRUE(chemin_d_arc({50, 50}, 10, 0, 1, 3));
  EXPECT_FALSE(chemin_d_arc({50, 50}, 0, 0, 0.5f, 3)) << "a path of zero length paints nothing";
}

}  // namespace
}  // namespace orvath::kit
