// The controls driven on the headless platform, frame by frame under the
// test clock: what clicks, presses, releases, drags and keys do (tables of
// cases), what the window header asks of the window, and how the animated
// parts move (unread counter, check mark, tab underline, hover spring).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/tests/systeme_de_texte_d_essai.hpp"
#include "cadriciel/plateforme/essai/fenetre_essai.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/bars.hpp"
#include "kit/button.hpp"
#include "kit/controls.hpp"
#include "kit/feedback.hpp"
#include "kit/form.hpp"
#include "kit/icones.hpp"
#include "kit/sheet.hpp"
#include "kit/tone.hpp"
#include "kit/contraste.hpp"
#include "kit/roles.hpp"
#include "kit/tests/controles_essai.hpp"

namespace orvath::kit {
namespace {

using namespace std::chrono_literals;
namespace cadre = cadriciel::cadre;
namespace plateforme = cadriciel::plateforme;
using cadre::Dimension;
using cadre::Style;
using plateforme::BoutonEnfonce;
using plateforme::BoutonRelache;
using plateforme::BoutonSouris;
using plateforme::PointeurDeplace;

// A page of one control at (20, 20), 300 px wide, on a bare frame of the
// headless platform.
class Pilote : public ::testing::Test {
 protected:
  void SetUp() override {
    auto p = plateforme::essai::PlateformeEssai::creer();
    ASSERT_TRUE(p);
    plateforme_ = std::move(*p);
    app_ = std::make_unique<cadre::Application>(*plateforme_);
    install_theme(*app_);
    actifs_ = essai::icones_du_kit_par_chemin();
    app_->fixer_source_d_actifs(actifs_.get());
    plateforme::OptionsDeFenetre o;
    o.decorations = plateforme::DecorationsVoulues::client;
    auto f = plateforme_->ouvrir_fenetre(o);
    ASSERT_TRUE(f);
    fenetre_.reset(static_cast<plateforme::essai::FenetreEssai*>(f->release()));
    cx_.fixer_application(app_.get());
    cx_.fixer_fenetre(fenetre_.get());
    cx_.fixer_horloge([this] { return plateforme_->maintenant(); });
  }
  void TearDown() override {
    racine_.reset();
    fenetre_.reset();
  }
  void theme(const std::function<void(PTheme&)>& f) {
    PTheme t = PTheme::global(*app_);
    f(t);
    app_->fixer_global(t);
  }
  void image() {
    racine_ = cadre::div();
    racine_->style([](Style& s) {
      s.largeur = Dimension::px(400);
      s.hauteur = Dimension::px(300);
    });
    auto b = essai::place(20, 20, 300);
    b->enfant(vue());
    racine_->enfant(std::move(b));
    cx_.fixer_instant(plateforme_->maintenant());
    app_->executer([&] { cx_.dessiner(*racine_, 400, 300); });
  }
  void souris(const plateforme::EvenementDEntree& e) {
    app_->executer([&] { cx_.souris(e); });
    if (cx_.image_demandee()) image();
  }
  void clic(double x, double y) {
    souris(PointeurDeplace{{x, y}, {}, {}});
    souris(BoutonEnfonce{BoutonSouris::gauche, {x, y}, {}, 1});
    souris(BoutonRelache{BoutonSouris::gauche, {x, y}, {}, 1});
  }
  bool touche(const char* t) {
    auto f = plateforme::Frappe::analyser(t);
    const bool prise = app_->executer([&] { return dispatch_.frappe(*f, plateforme_->maintenant()); });
    image();
    return prise;
  }
  void avancer(std::chrono::milliseconds d) {
    plateforme_->deplacer_l_horloge(d);
    image();
  }
  std::string arbre() const { return cx_.accessibilite().texte(); }
  const cadre::NoeudAccessible* noeud(cadre::RoleAccessible r, const std::string& nom) const {
    return cx_.accessibilite().chercher(r, nom);
  }
  // The quads of that colour, in painting order.
  std::vector<cadre::Quadrilatere> quads(const Hsla& c) const {
    std::vector<cadre::Quadrilatere> r;
    const Couleur x = c.en_rgb();
    for (const auto& p : cx_.scene().primitives())
      if (const auto* q = std::get_if<cadre::Quadrilatere>(&p))
        if (q->fond.r == x.r && q->fond.v == x.v && q->fond.b == x.b) r.push_back(*q);
    return r;
  }
  const PPalette& palette() { return PTheme::global(*app_).palette; }

  std::unique_ptr<plateforme::essai::PlateformeEssai> plateforme_;
  std::unique_ptr<cadre::Application> app_;
  std::unique_ptr<cadre::SourceDActifs> actifs_;
  std::unique_ptr<plateforme::essai::FenetreEssai> fenetre_;
  cadre::CarteDesTouches carte_;
  cadre::ArbreDeDispatch dispatch_{carte_};
  cadre::essai::SystemeDeTexteDEssai texte_;
  cadre::ContexteDeFenetre cx_{dispatch_, &texte_};
  std::function<cadre::ElementBoite()> vue;
  std::unique_ptr<cadre::Div> racine_;
};

TEST_F(Pilote, ControlesInertesEtPressionsImposeesNeRecoiventAucunClic) {
  int clics = 0;
  const auto compte = on_click([&](const Clic&, cadre::ContexteDeFenetre&, Application&) { ++clics; });
  const auto bascule = on_change<bool>([&](bool, cadre::ContexteDeFenetre&, Application&) { ++clics; });
  const auto glisse = on_change<double>([&](double, cadre::ContexteDeFenetre&, Application&) { ++clics; });
  struct Cas {
    const char* nom;
    std::function<cadre::ElementBoite()> vue;
  };
  const std::vector<Cas> cas = {
      {"bouton désactivé", [&] { PButton b("b", "Ok"); b.disabled = true; b.on_click = compte; return std::move(b).element(); }},
      {"bouton survolé fixe", [&] { PButton b("b", "Ok"); b.fixed_look = PButtonLook::Hovered; b.on_click = compte; return std::move(b).element(); }},
      {"bouton plein enfoncé fixe", [&] { PButton b("b", "Ok"); b.solid = true; b.fixed_look = PButtonLook::Pressed; b.on_click = compte; return std::move(b).element(); }},
      {"ligne désactivée", [&] { PFormRowButton b("b", "Ok"); b.disabled = true; b.on_click = compte; return std::move(b).element(); }},
      {"ligne fixe", [&] { PFormRowButton b("b", "Ok"); b.fixed_look = PButtonLook::Pressed; b.on_click = compte; return std::move(b).element(); }},
      {"interrupteur désactivé", [&] { PToggle t("t", "Sons", false); t.disabled = true; t.on_change = bascule; return std::move(t).element(); }},
      {"interrupteur piloté", [&] { PToggle t("t", "Sons", false); t.pressed_override = true; t.on_change = bascule; return std::move(t).element(); }},
      {"case désactivée", [&] { PCheckbox c("c", "Oui", false); c.disabled = true; c.on_change = bascule; return std::move(c).element(); }},
      {"case contrôlée", [&] { PCheckbox c("c", "Oui", false); c.controlled = false; c.on_change = bascule; return std::move(c).element(); }},
      {"curseur désactivé", [&] { PSlider s("s", "Vol", 10, 0, 100); s.disabled = true; s.on_change = glisse; return std::move(s).element(); }},
      {"curseur piloté", [&] { PSlider s("s", "Vol", 10, 0, 100); s.pressed_override = false; s.on_change = glisse; return std::move(s).element(); }},
      {"fermeture pilotée", [&] { PCloseButton f("f", "Fermer"); f.pressed_override = true; f.on_click = compte; return std::move(f).element(); }},
  };
  for (const auto& c : cas) {
    vue = c.vue;
    clics = 0;
    image();
    clic(30, 30);
    EXPECT_EQ(clics, 0) << c.nom;
    EXPECT_EQ(cx_.curseur(), plateforme::Curseur::fleche) << c.nom;
    // No tab stop either: Tab finds nothing to focus.
    EXPECT_TRUE(dispatch_.ordre_de_tabulation().empty()) << c.nom;
    EXPECT_FALSE(touche("enter"));
    EXPECT_EQ(clics, 0) << c.nom;
  }
}

TEST_F(Pilote, UnClicUnAppelEtLeRelachementDehorsEfface) {
  struct Cas {
    const char* nom;
    bool plein;
  };
  for (const Cas c : {Cas{"verre", false}, Cas{"plein", true}}) {
    int clics = 0;
    vue = [&] {
      PButton b("b", "Valider", PButtonKind::Primary);
      b.solid = c.plein;
      b.on_click = on_click([&](const Clic&, cadre::ContexteDeFenetre&, Application&) { ++clics; });
      return std::move(b).element();
    };
    image();
    clic(30, 30);
    EXPECT_EQ(clics, 1) << c.nom;
    EXPECT_EQ(cx_.curseur(), plateforme::Curseur::main) << c.nom;
    // Pressed, dragged out, released outside: no click, no press left.
    souris(BoutonEnfonce{BoutonSouris::gauche, {30, 30}, {}, 1});
    EXPECT_TRUE(*cx_.etat<bool>("b/p-press", false)) << c.nom;
    souris(PointeurDeplace{{390, 290}, {}, BoutonSouris::gauche});
    souris(BoutonRelache{BoutonSouris::gauche, {390, 290}, {}, 1});
    EXPECT_EQ(clics, 1) << c.nom;
    image();
    EXPECT_FALSE(*cx_.etat<bool>("b/p-press", false)) << c.nom;
    // Tab, then Enter and Space.
    EXPECT_TRUE(touche("tab"));
    EXPECT_TRUE(touche("enter"));
    EXPECT_TRUE(touche("space"));
    EXPECT_EQ(clics, 3) << c.nom;
  }
}

TEST_F(Pilote, InterrupteurEtCaseRenvoientLaValeurInverse) {
  std::vector<bool> valeurs;
  bool on = false;
  vue = [&] {
    PToggle t("t", "Sons", on);
    t.on_change = on_change<bool>([&](bool v, cadre::ContexteDeFenetre&, Application&) {
      valeurs.push_back(v);
      on = v;
    });
    return std::move(t).element();
  };
  image();
  clic(250, 30);
  clic(40, 30);
  EXPECT_EQ(valeurs, (std::vector<bool>{true, false}));
  EXPECT_NE(arbre().find("interrupteur \"Sons\" non coché focalisable"), std::string::npos) << arbre();
  touche("tab");
  touche("space");
  EXPECT_EQ(valeurs.back(), true);
}

TEST_F(Pilote, CurseurPasArrondiFlechesEtBornes) {
  struct Cas {
    double minimum, maximum, valeur;
    std::optional<double> pas;
    double x_relatif;  // on the rail, 0 to 1
    double attendu;
  };
  // The rail: 300 − 16 px from x = 28.
  const Cas presses[] = {
      {0, 100, 0, 5, 0.42, 40}, {0, 100, 0, 5, 0.43, 45}, {0, 100, 0, {}, 0.43, 43},
      {0, 100, 0, 5, 0.02, 0},  {0, 100, 0, 5, 0.999, 100}, {20, 20, 20, {}, 0.7, 20},
  };
  for (const auto& c : presses) {
    std::vector<double> vues;
    vue = [&] {
      PSlider s("s", "Volume", c.valeur, c.minimum, c.maximum);
      s.step = c.pas;
      s.on_change = on_change<double>([&](double v, cadre::ContexteDeFenetre&, Application&) { vues.push_back(v); });
      return std::move(s).element();
    };
    image();
    const double x = 28 + c.x_relatif * 284;
    souris(PointeurDeplace{{x, 30}, {}, {}});
    souris(BoutonEnfonce{BoutonSouris::gauche, {x, 30}, {}, 1});
    souris(BoutonRelache{BoutonSouris::gauche, {x, 30}, {}, 1});
    ASSERT_FALSE(vues.empty()) << c.x_relatif;
    EXPECT_NEAR(vues.front(), c.attendu, 1e-9) << c.minimum << ".." << c.maximum << " à " << c.x_relatif;
  }
  // A drag follows the pointer past the slider's ends.
  std::vector<double> vues;
  double valeur = 50;
  vue = [&] {
    PSlider s("s", "Volume", valeur, 0, 100);
    s.on_change = on_change<double>([&](double v, cadre::ContexteDeFenetre&, Application&) {
      vues.push_back(v);
      valeur = v;
    });
    return std::move(s).element();
  };
  image();
  souris(PointeurDeplace{{170, 30}, {}, {}});
  souris(BoutonEnfonce{BoutonSouris::gauche, {170, 30}, {}, 1});
  souris(PointeurDeplace{{390, 200}, {}, BoutonSouris::gauche});
  souris(PointeurDeplace{{0, 200}, {}, BoutonSouris::gauche});
  souris(BoutonRelache{BoutonSouris::gauche, {0, 200}, {}, 1});
  ASSERT_EQ(vues.size(), 3u);
  EXPECT_EQ(vues[1], 100);
  EXPECT_EQ(vues[2], 0);
  // Arrows: a twentieth of the range; left at the minimum stays there.
  touche("tab");
  vues.clear();
  touche("right");
  touche("right");
  touche("left");
  EXPECT_EQ(vues, (std::vector<double>{5, 10, 5}));
  valeur = 0;
  vues.clear();
  image();
  touche("left");
  touche("down");
  EXPECT_EQ(vues, (std::vector<double>{0, 0}));
  // The accessibility actions and text.
  valeur = 40;
  image();
  const auto* n = noeud(cadre::RoleAccessible::curseur, "Volume");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->description.valeur, "40 %");
  vues.clear();
  EXPECT_TRUE(cx_.accessibilite().executer(*n, "augmenter", cx_));
  EXPECT_TRUE(cx_.accessibilite().executer(*n, "diminuer", cx_));
  EXPECT_EQ(vues, (std::vector<double>{45, 35}));
  // Pure arithmetic of an empty range.
  PSlider vide("v", "Vide", 3, 3, 3);
  EXPECT_EQ(vide.position(), 0);
  EXPECT_EQ(vide.value_at(1000, 0, 0), 3);
  EXPECT_EQ(vide.snapped(-5), 3);
}

TEST_F(Pilote, EnTeteDeFenetreReduitAgranditFermeEtDeplace) {
  vue = [&] {
    PWindowHeader h("Orvath");
    h.title_bar = true;
    h.window_buttons = true;
    return std::move(h).element();
  };
  image();
  ASSERT_NE(noeud(cadre::RoleAccessible::bouton, nom_reduire), nullptr) << arbre();
  // The bar is 300 wide at (20, 20): buttons at its right end, 40 × 32.
  const auto centre = [&](const char* nom) {
    const auto* n = noeud(cadre::RoleAccessible::bouton, nom);
    return plateforme::Point{n->bornes.x + n->bornes.largeur / 2, n->bornes.y + n->bornes.hauteur / 2};
  };
  auto p = centre(nom_reduire);
  clic(p.x, p.y);
  EXPECT_TRUE(fenetre_->est_minimisee());
  p = centre(nom_agrandir);
  clic(p.x, p.y);
  EXPECT_TRUE(fenetre_->est_maximisee());
  // A click on the bar without moving starts no move; a move with the
  // button held does, once.
  clic(60, 40);
  EXPECT_EQ(fenetre_->deplacements_commences(), 0);
  souris(BoutonEnfonce{BoutonSouris::gauche, {60, 40}, {}, 1});
  souris(PointeurDeplace{{64, 42}, {}, BoutonSouris::gauche});
  souris(PointeurDeplace{{70, 44}, {}, BoutonSouris::gauche});
  EXPECT_EQ(fenetre_->deplacements_commences(), 1);
  souris(BoutonRelache{BoutonSouris::gauche, {70, 44}, {}, 1});
  // A press outside the bar disarms it.
  souris(BoutonEnfonce{BoutonSouris::gauche, {60, 40}, {}, 1});
  souris(BoutonEnfonce{BoutonSouris::gauche, {60, 200}, {}, 1});
  souris(PointeurDeplace{{60, 42}, {}, BoutonSouris::gauche});
  EXPECT_EQ(fenetre_->deplacements_commences(), 1);
  souris(BoutonRelache{BoutonSouris::gauche, {60, 42}, {}, 1});
  // A press on a window button is not a move.
  p = centre(nom_agrandir);
  souris(BoutonEnfonce{BoutonSouris::gauche, p, {}, 1});
  souris(PointeurDeplace{{p.x + 3, p.y}, {}, BoutonSouris::gauche});
  EXPECT_EQ(fenetre_->deplacements_commences(), 1);
  souris(BoutonRelache{BoutonSouris::gauche, {p.x + 3, p.y}, {}, 1});
  p = centre(nom_fermer);
  clic(p.x, p.y);
  EXPECT_FALSE(fenetre_->fermee());
  plateforme_->executer_en_attente();
  EXPECT_TRUE(fenetre_->fermee());
}

TEST_F(Pilote, SousDecorationsDuServeurPasDeBoutonsDeFenetre) {
  fenetre_->simuler_decorations_serveur(true);
  vue = [&] {
    PWindowHeader h("Orvath");
    h.title_bar = true;
    h.window_buttons = true;
    return std::move(h).element();
  };
  image();
  EXPECT_EQ(noeud(cadre::RoleAccessible::bouton, nom_reduire), nullptr);
  EXPECT_EQ(noeud(cadre::RoleAccessible::bouton, nom_fermer), nullptr);
  // Without title-bar mode neither.
  fenetre_->simuler_decorations_serveur(false);
  vue = [&] {
    PWindowHeader h("Orvath");
    h.window_buttons = true;
    return std::move(h).element();
  };
  image();
  EXPECT_EQ(noeud(cadre::RoleAccessible::bouton, nom_fermer), nullptr);
}

TEST_F(Pilote, CompteurDeNonLusAnimeAuChangementPasALaPremiereApparition) {
  std::uint64_t compte = 3;
  vue = [&] { return PUnreadBadge{compte}.element(); };
  // The pill's quad; none while fully transparent.
  const auto pastille = [&] {
    const auto q = quads(palette().accent);
    EXPECT_EQ(q.size(), 1u);
    return q.empty() ? cadre::Quadrilatere{} : q.front();
  };
  const auto invisible = [&] { return quads(palette().accent).empty(); };
  image();
  EXPECT_EQ(pastille().bornes.y, 20);
  EXPECT_EQ(pastille().fond.a, 1);
  EXPECT_NE(arbre().find("texte \"3 non lus\""), std::string::npos);
  for (std::uint64_t suivant : {4u, 5u, 3u}) {
    compte = suivant;
    image();
    // The first frame of the change: transparent (6 px low).
    EXPECT_TRUE(invisible()) << suivant;
    avancer(60ms);
    const auto q = pastille();
    EXPECT_GT(q.fond.a, 0) << suivant;
    EXPECT_LT(q.bornes.y, 26) << suivant;
    EXPECT_GT(q.bornes.y, 20) << suivant;
    avancer(1000ms);
    EXPECT_NEAR(pastille().bornes.y, 20, 1e-4) << suivant;
    EXPECT_EQ(pastille().fond.a, 1) << suivant;
  }
  // Reduced motion: a 120 ms fade, no rise.
  theme([](PTheme& t) { t.reduced_motion = true; });
  compte = 6;
  image();
  EXPECT_TRUE(invisible());
  avancer(60ms);
  EXPECT_NEAR(pastille().fond.a, 0.5f, 0.01f);
  EXPECT_EQ(pastille().bornes.y, 20);
  avancer(60ms);
  EXPECT_EQ(pastille().fond.a, 1);
}

TEST_F(Pilote, CocheApparaitApresDeuxCentiemesEtDepasse) {
  bool coche = false;
  vue = [&] { return PCheckbox("c", "Oui", coche).element(); };
  const auto marque = [&]() -> std::optional<float> {
    for (const auto& p : cx_.scene().primitives())
      if (const auto* i = std::get_if<cadre::Image>(&p)) return i->bornes.largeur;
    return std::nullopt;
  };
  image();
  EXPECT_FALSE(marque());
  coche = true;
  image();
  EXPECT_FALSE(marque());  // the spring starts at 0
  float plus_grande = 0;
  bool vue_petite = false;
  for (int i = 0; i < 60; ++i) {
    avancer(16ms);
    if (auto l = marque()) {
      plus_grande = std::max(plus_grande, *l);
      if (*l < 11 * 0.5f) vue_petite = true;
    }
  }
  EXPECT_TRUE(vue_petite);
  EXPECT_GT(plus_grande, 11.0f);  // overshoots
  EXPECT_NEAR(*marque(), 11, 1e-3);
  coche = false;
  image();
  for (int i = 0; i < 60; ++i) avancer(16ms);
  EXPECT_FALSE(marque());
}

TEST_F(Pilote, SoulignementDOngletRejointLeNouvelOnglet) {
  std::size_t choisi = 0;
  vue = [&] {
    PNavTabs t("p-onglets", {"Un", "Deux", "Trois"}, choisi);
    t.on_select = on_change<std::size_t>([&](std::size_t i, cadre::ContexteDeFenetre&, Application&) { choisi = i; });
    return std::move(t).element();
  };
  const auto soulignement = [&]() -> std::optional<cadre::Bornes> {
    const auto q = quads(palette().accent);
    if (q.empty()) return std::nullopt;
    return q.back().bornes;
  };
  image();
  image();
  const auto depart = soulignement();
  ASSERT_TRUE(depart);
  const auto* deux = noeud(cadre::RoleAccessible::onglet, "Deux");
  ASSERT_NE(deux, nullptr);
  const cadre::Bornes cible = deux->bornes;
  clic(cible.x + 2, cible.y + 2);
  EXPECT_EQ(choisi, 1u);
  image();
  avancer(50ms);
  const auto milieu = soulignement();
  EXPECT_GT(milieu->x, depart->x);
  EXPECT_LT(milieu->x, cible.x);
  for (int i = 0; i < 60; ++i) avancer(16ms);
  EXPECT_NEAR(soulignement()->x, cible.x, 1e-3);
  EXPECT_NEAR(soulignement()->largeur, cible.largeur, 1e-3);
  // Reduced motion: in place in the same frame.
  theme([](PTheme& t) { t.reduced_motion = true; });
  choisi = 2;
  image();
  const auto* trois = noeud(cadre::RoleAccessible::onglet, "Trois");
  EXPECT_NEAR(soulignement()->x, trois->bornes.x, 1e-3);
}

TEST_F(Pilote, RessortDeSurvolInterrompuRepartDOuIlEst) {
  vue = [&] {
    PButton b("b", "Valider");
    b.solid = true;
    return std::move(b).element();
  };
  const PPalette& p = palette();
  const Hsla repos = p.surface, survol = mix_hsla(p.surface, p.hover.avec_alpha(1), p.hover.a);
  // How far the fill went from rest to hover (on the lightness).
  const auto avance = [&] {
    for (const auto& prim : cx_.scene().primitives())
      if (const auto* q = std::get_if<cadre::Quadrilatere>(&prim); q && q->bornes.hauteur == 44 && q->fond.a > 0) {
        const Hsla h = Hsla::depuis_rgb(q->fond);
        return (h.l - repos.l) / (survol.l - repos.l);
      }
    return -1.0f;
  };
  image();
  EXPECT_NEAR(avance(), 0, 1e-3);
  souris(PointeurDeplace{{40, 30}, {}, {}});
  avancer(60ms);
  const float monte = avance();
  EXPECT_GT(monte, 0.2f);
  EXPECT_LT(monte, 0.95f);
  // The pointer leaves half-way: the next frame starts where it was.
  souris(PointeurDeplace{{390, 290}, {}, {}});
  const float apres = avance();
  EXPECT_NEAR(apres, monte, 0.02f);
  avancer(16ms);
  const float plus_tard = avance();
  // Still moving on (its speed pointed up), or already turning back: never
  // a jump.
  EXPECT_NEAR(plus_tard, monte, 0.15f);
  for (int i = 0; i < 60; ++i) avancer(16ms);
  EXPECT_NEAR(avance(), 0, 1e-2);
}

TEST_F(Pilote, OngletsVidesHorsDePorteeEtLigneLaterale) {
  // No tab: the container alone, with its border; nothing stored.
  vue = [&] {
    PNavTabs t("p-vides", {}, 0);
    t.bordered = true;
    return std::move(t).element();
  };
  image();
  image();
  using Places = std::vector<std::pair<float, float>>;
  EXPECT_TRUE(cx_.etat<Places>("p-vides/p-tab-places")->empty());
  EXPECT_TRUE(quads(palette().accent).empty());
  // A selection past the last tab: no tab selected, no underline.
  vue = [&] { return PNavTabs("p-hors", {"Un", "Deux"}, 7).element(); };
  image();
  image();
  EXPECT_TRUE(quads(palette().accent).empty());
  EXPECT_EQ(arbre().find("\" sélectionné"), std::string::npos) << arbre();
  // A long sidebar label is cut and leaves the trailing text and the dot
  // inside the row.
  vue = [&] {
    PSidebarRow r("p-ligne", "tray", "Une conversation au nom beaucoup trop long pour la colonne");
    r.trailing = "hier";
    r.dot = true;
    return std::move(r).element();
  };
  image();
  const auto* ligne = noeud(cadre::RoleAccessible::onglet, "Une conversation au nom beaucoup trop long pour la colonne");
  ASSERT_NE(ligne, nullptr);
  std::vector<std::string> textes;
  float fin_du_texte = 0;
  for (const auto& prim : cx_.scene().primitives())
    if (const auto* l = std::get_if<cadre::LigneDeTexte>(&prim)) {
      textes.push_back(l->texte);
      fin_du_texte = std::max(fin_du_texte, l->x + texte_.couper(l->texte, l->style, std::nullopt).front().largeur);
    }
  ASSERT_EQ(textes.size(), 2u);
  EXPECT_TRUE(textes[0].ends_with("\u2026")) << textes[0];
  EXPECT_EQ(textes[1], "hier");
  EXPECT_LE(fin_du_texte, ligne->bornes.droite());
  const auto points = quads(PRoles::de(PTheme::global(*app_)).tons_d_etat[1]);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_LE(points[0].bornes.droite(), ligne->bornes.droite() - 10);
}

TEST_F(Pilote, RailPiloteNomAccessibleEtTitreDeFeuille) {
  int clics = 0;
  // Driven and not selected: the hover layer shows fully, no pointer.
  vue = [&] {
    PRailItem r("p-rail", "bell", "Alertes");
    r.driven = false;
    r.on_click = on_click([&](const Clic&, cadre::ContexteDeFenetre&, Application&) { ++clics; });
    return std::move(r).element();
  };
  image();
  clic(40, 40);
  EXPECT_EQ(clics, 0);
  const auto survol = quads(PRoles::de(PTheme::global(*app_)).rail_verre.wash);
  ASSERT_FALSE(survol.empty());
  EXPECT_EQ(survol.front().fond.a, PRoles::de(PTheme::global(*app_)).rail_verre.wash.en_rgb().a);
  // Names: the count joins the label when there is one.
  PRailItem sans("a", "bell", "Alertes"), avec("b", "bell", "Alertes");
  avec.count = 3;
  EXPECT_EQ(sans.accessible_name(), "Alertes");
  EXPECT_EQ(avec.accessible_name(), "Alertes, 3");
  avec.count = 1000;
  EXPECT_EQ(avec.accessible_name(), "Alertes, 1000");

  // A sheet title without back or close callbacks: no back button, the
  // heading at the left padding, the close button drawn and harmless, the
  // empty subtitle keeping its line.
  vue = [&] { return PSheetTitle{"Nouveau salon", "", "Fermer", {}, {}}.element(); };
  image();
  EXPECT_EQ(noeud(cadre::RoleAccessible::bouton, nom_retour), nullptr);
  const auto* titre = noeud(cadre::RoleAccessible::titre, "Nouveau salon");
  ASSERT_NE(titre, nullptr);
  EXPECT_EQ(titre->bornes.x, 20 + 24);
  const auto* fermer = noeud(cadre::RoleAccessible::bouton, "Fermer");
  ASSERT_NE(fermer, nullptr);
  clic(fermer->bornes.x + 14, fermer->bornes.y + 14);
  int retours = 0;
  vue = [&] {
    PSheetTitle t{"Nouveau salon", "", "Fermer", {}, {}};
    t.on_back = on_click([&](const Clic&, cadre::ContexteDeFenetre&, Application&) { ++retours; });
    return std::move(t).element();
  };
  image();
  const auto* retour = noeud(cadre::RoleAccessible::bouton, nom_retour);
  ASSERT_NE(retour, nullptr);
  EXPECT_EQ(retour->bornes.x, 20 + 24);
  EXPECT_GT(noeud(cadre::RoleAccessible::titre, "Nouveau salon")->bornes.x, retour->bornes.droite());
  clic(retour->bornes.x + 15, retour->bornes.y + 15);
  EXPECT_EQ(retours, 1);
}

TEST(Voile, ForceDuVoileDeLisibilite) {
  // Hundredths from 0 to 0.14; 0 when even no veil lets the ink read.
  for (bool sombre : {false, true}) {
    const float v = legibility_veil_strength(PTheme::built_in(sombre));
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 0.14f);
    EXPECT_FLOAT_EQ(std::round(v * 100) / 100, v);
  }
  PTheme illisible = PTheme::built_in(false);
  illisible.palette.ink = Hsla::depuis_rgb(illisible.ground.stops.front());
  EXPECT_EQ(legibility_veil_strength(illisible), 0);
}

}  // namespace
}  // namespace orvath::kit
