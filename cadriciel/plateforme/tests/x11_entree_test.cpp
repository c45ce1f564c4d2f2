// Keyboard and pointer input on a private X server, driven with xdotool.
// The server is private because these tests take the keyboard focus and
// switch the keyboard layout.
#include <gtest/gtest.h>

#include <vector>

#include "cadriciel/plateforme/x11/plateforme_x11.hpp"
#include "outils_x11.hpp"
#include "processus.hpp"
#include "serveur_x_prive.hpp"

namespace orvath::cadriciel::plateforme {
namespace {

using namespace std::chrono_literals;
using essais::executer;
using essais::options_de_fenetre;
using essais::pomper;

class EntreeX11Test : public essais::SuiteSurServeurXPrive {
 protected:

  void SetUp() override {
    SuiteSurServeurXPrive::SetUp();
    if (HasFatalFailure()) return;
    auto p = essais::ouvrir_x11(affichage_);
    ASSERT_TRUE(p.has_value()) << p.error().message;
    plateforme_ = std::move(*p);
    auto f = plateforme_->ouvrir_fenetre(options_de_fenetre("entrées", {400, 300}, Point{0, 0}));
    ASSERT_TRUE(f.has_value()) << f.error().message;
    fenetre_ = std::move(*f);
    fenetre_->sur_entree = [this](const EvenementDEntree& e) {
      evenements_.push_back(e);
      return true;
    };
    ASSERT_TRUE(pomper(*plateforme_, [&] { return fenetre_->est_active(); })) << "la fenêtre n'a pas pris le focus";
  }

  void TearDown() override {
    fenetre_.reset();
    plateforme_.reset();
    // Leave the private server with its usual layout for the next test.
    if (serveur_ && serveur_->has_value()) executer({"setxkbmap", "us"}, affichage_);
  }

  // Runs xdotool while the loop turns, then lets the last events arrive.
  void xdotool(std::vector<std::string> arguments, std::size_t attendus) {
    arguments.insert(arguments.begin(), "xdotool");
    auto p = essais::Processus::lancer(arguments, affichage_);
    ASSERT_TRUE(p.has_value());
    const auto statut = p->attendre(10s, [&] { plateforme_->boucle().tourner(5ms); });
    ASSERT_EQ(statut, 0);
    pomper(*plateforme_, [&] { return evenements_.size() >= attendus; }, 2s);
  }

  std::vector<Frappe> touches_enfoncees() const {
    std::vector<Frappe> r;
    for (const auto& e : evenements_)
      if (const auto* t = std::get_if<ToucheEnfoncee>(&e)) r.push_back(t->frappe);
    return r;
  }
  std::vector<std::string> textes_enfonces() const {
    std::vector<std::string> r;
    for (const auto& f : touches_enfoncees()) r.push_back(f.texte());
    return r;
  }
  template <class T>
  std::vector<T> de_type() const {
    std::vector<T> r;
    for (const auto& e : evenements_)
      if (const auto* t = std::get_if<T>(&e)) r.push_back(*t);
    return r;
  }

  std::unique_ptr<x11::PlateformeX11> plateforme_;
  std::unique_ptr<Fenetre> fenetre_;
  std::vector<EvenementDEntree> evenements_;
};

TEST_F(EntreeX11Test, LesRaccourcisArriventCommeFrappes) {
  xdotool({"key", "--delay", "20", "ctrl+shift+Left", "ctrl+a", "BackSpace"}, 3);
  EXPECT_EQ(textes_enfonces(), (std::vector<std::string>{"ctrl-shift-left", "ctrl-a", "backspace"}));
  for (const auto& f : touches_enfoncees())
    EXPECT_FALSE(f.caractere.has_value()) << f.texte() << " ne doit pas insérer de texte";
  // Each key is released as well, and the modifiers are reported alone.
  EXPECT_EQ(de_type<ToucheRelachee>().size(), 3u);
  EXPECT_FALSE(de_type<ModificateursChanges>().empty());
}

TEST_F(EntreeX11Test, LaSaisieDonneLeTexteEtLaMajusculePasseParShift) {
  xdotool({"key", "--delay", "20", "shift+a", "b", "space"}, 3);
  const auto f = touches_enfoncees();
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].texte(), "shift-a");
  EXPECT_EQ(f[0].caractere, "A");
  EXPECT_EQ(f[1].texte(), "b");
  EXPECT_EQ(f[1].caractere, "b");
  EXPECT_EQ(f[2].texte(), "space");
  EXPECT_EQ(f[2].caractere, " ");
}

TEST_F(EntreeX11Test, ApresUnChangementDeDispositionLeETAccentArriveEntier) {
  const auto avant = plateforme_->reconstructions_du_clavier();
  ASSERT_EQ(executer({"setxkbmap", "fr"}, affichage_).statut, 0);
  // The server announces the new map; the keymap is read again.
  ASSERT_TRUE(pomper(*plateforme_, [&] { return plateforme_->reconstructions_du_clavier() > avant; }))
      << "la disposition n'a pas été relue";
  xdotool({"type", "--delay", "20", "é"}, 1);
  const auto f = touches_enfoncees();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].touche, "é");
  EXPECT_EQ(f[0].caractere, "é");
  EXPECT_TRUE(f[0].modificateurs.aucun());
  // On the French layout the "é" key gives "2" with shift.
  evenements_.clear();
  xdotool({"key", "shift+eacute"}, 1);
  ASSERT_FALSE(touches_enfoncees().empty());
  EXPECT_EQ(touches_enfoncees()[0].caractere, "2");
}

TEST_F(EntreeX11Test, UneToucheTenueSeRepeteEnEnfoncementsMarques) {
  xdotool({"keydown", "x"}, 1);
  // Held past the server's auto-repeat delay (660 ms on Xvfb).
  pomper(*plateforme_, [&] { return de_type<ToucheEnfoncee>().size() >= 3; }, 3s);
  xdotool({"keyup", "x"}, evenements_.size() + 1);
  const auto e = de_type<ToucheEnfoncee>();
  ASSERT_GE(e.size(), 2u);
  EXPECT_FALSE(e[0].repetition);
  for (std::size_t i = 1; i < e.size(); ++i) EXPECT_TRUE(e[i].repetition) << i;
  // Repeats come without releases in between.
  EXPECT_EQ(de_type<ToucheRelachee>().size(), 1u);
  evenements_.clear();
  xdotool({"key", "x"}, 2);
  ASSERT_EQ(de_type<ToucheEnfoncee>().size(), 1u);
  EXPECT_FALSE(de_type<ToucheEnfoncee>()[0].repetition);
}

TEST_F(EntreeX11Test, LePointeurDonneSaPositionSesBoutonsEtSesClicsMultiples) {
  xdotool({"mousemove", "120", "80"}, 1);
  xdotool({"click", "--repeat", "2", "--delay", "60", "1"}, 5);
  xdotool({"click", "3"}, 7);
  const auto deplacements = de_type<PointeurDeplace>();
  ASSERT_FALSE(deplacements.empty());
  EXPECT_EQ(deplacements.back().position, (Point{120, 80}));
  const auto enfonces = de_type<BoutonEnfonce>();
  ASSERT_EQ(enfonces.size(), 3u);
  EXPECT_EQ(enfonces[0].bouton, BoutonSouris::gauche);
  EXPECT_EQ(enfonces[0].nombre_de_clics, 1);
  EXPECT_EQ(enfonces[1].nombre_de_clics, 2);
  EXPECT_EQ(enfonces[1].position, (Point{120, 80}));
  // Another button starts a new count.
  EXPECT_EQ(enfonces[2].bouton, BoutonSouris::droit);
  EXPECT_EQ(enfonces[2].nombre_de_clics, 1);
  EXPECT_EQ(de_type<BoutonRelache>().size(), 3u);
  EXPECT_EQ(fenetre_->position_du_pointeur(), (Point{120, 80}));
}

TEST_F(EntreeX11Test, LaMoletteDonneDesLignesDansLeSensDuDefilement) {
  xdotool({"mousemove", "50", "60"}, 1);
  const auto avant = evenements_.size();
  xdotool({"click", "5"}, avant + 1);
  xdotool({"click", "4"}, avant + 2);
  xdotool({"click", "7"}, avant + 3);
  const auto m = de_type<Molette>();
  ASSERT_EQ(m.size(), 3u);
  const auto lignes = [](const Molette& e) { return std::get<DeltaEnLignes>(e.delta); };
  EXPECT_EQ(lignes(m[0]).y, 1);   // towards the end
  EXPECT_EQ(lignes(m[1]).y, -1);  // towards the start
  EXPECT_EQ(lignes(m[2]).x, 1);
  EXPECT_EQ(m[0].position, (Point{50, 60}));
  // Wheel notches are not clicks.
  EXPECT_TRUE(de_type<BoutonEnfonce>().empty());
}

TEST_F(EntreeX11Test, LesModificateursAccompagnentLeClic) {
  xdotool({"mousemove", "10", "10"}, 1);
  xdotool({"keydown", "ctrl"}, 1);
  xdotool({"click", "1"}, evenements_.size() + 2);
  xdotool({"keyup", "ctrl"}, 1);
  const auto e = de_type<BoutonEnfonce>();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_TRUE(e[0].modificateurs.ctrl);
  EXPECT_FALSE(e[0].modificateurs.maj);
}

}  // namespace
}  // namespace orvath::cadriciel::plateforme

namespace orvath::cadriciel::plateforme {
namespace {

// The dead keys of the French layout through the compose table: the
// circumflex then "e" types "ê", shift with it (the diaeresis) then "i"
// types "ï"; the dead key alone types nothing, a key that cannot follow it
// is dropped with it, and a shortcut ends the sequence.
TEST_F(EntreeX11Test, LesTouchesMortesComposentLesLettresAccentuees) {
  ASSERT_EQ(executer({"setxkbmap", "fr"}, affichage_).statut, 0);
  const auto avant = plateforme_->reconstructions_du_clavier();
  pomper(*plateforme_, [&] { return plateforme_->reconstructions_du_clavier() > avant; });
  xdotool({"key", "--delay", "20", "dead_circumflex", "e", "dead_diaeresis", "i", "dead_circumflex", "space"}, 3);
  auto f = touches_enfoncees();
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].caractere, "ê");
  EXPECT_EQ(f[0].touche, "ê");
  EXPECT_FALSE(f[0].modificateurs.maj);
  EXPECT_EQ(f[1].caractere, "ï");
  EXPECT_EQ(f[2].caractere, "^");

  evenements_.clear();
  // "q" cannot follow the circumflex: both are dropped; the next key types.
  xdotool({"key", "--delay", "20", "dead_circumflex", "q", "a"}, 1);
  f = touches_enfoncees();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].caractere, "a");
  evenements_.clear();
  xdotool({"key", "--delay", "20", "dead_circumflex", "ctrl+a", "e"}, 2);
  EXPECT_EQ(textes_enfonces(), (std::vector<std::string>{"ctrl-a", "e"}));
  EXPECT_EQ(touches_enfoncees().back().caractere, "e");
}

}  // namespace
}  // namespace orvath::cadriciel::plateforme
