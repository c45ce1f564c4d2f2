// A window drawn from elements: a text input and two buttons. The pointer
// reaches the buttons' clicks and moves the focus, keys reach the focused
// element's actions through its key context; headless, then on a private
// X server driven with xdotool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadriciel/cadre/app/fenetre_du_cadre.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "cadriciel/plateforme/essai/fenetre_essai.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "cadriciel/plateforme/x11/plateforme_x11.hpp"
#include "outils_x11.hpp"
#include "processus.hpp"
#include "serveur_x_prive.hpp"
#include "systeme_de_texte_d_essai.hpp"

namespace orvath::cadriciel::cadre {
namespace {

using namespace std::chrono_literals;
namespace essais = plateforme::essais;

// Counts the frames drawn and keeps the last scene.
class RenduDEssai final : public Rendu {
 public:
  void dessiner(const Scene& scene, float, float, float) override {
    ++images;
    derniere = scene;
  }
  int images = 0;
  Scene derniere;
};

// At (10,10) a 200 x 30 text input; below it, at (10,50) and (120,50), two
// 100 x 30 buttons.
struct Formulaire {
  CarteDesTouches carte;
  essai::SystemeDeTexteDEssai systeme_de_texte;
  RenduDEssai rendu;
  std::vector<std::string> journal;
  std::string saisi;
  IdFocus champ = 0, ok = 0;

  Formulaire() {
    EXPECT_TRUE(carte.lier("enter", "bouton::Appuyer", "Bouton").has_value());
    EXPECT_TRUE(carte.lier("backspace", "champ::Effacer", "Champ").has_value());
    EXPECT_TRUE(carte.lier("tab", "app::FocusSuivant", "").has_value());
  }

  ElementBoite bouton(const char* id, IdFocus focus) {
    auto b = div();
    b->id(id)
        .focalisable(focus)
        .contexte(ContexteDeTouches::analyser("Bouton").value())
        .style([](Style& s) {
          s.largeur = Dimension::px(100);
          s.hauteur = Dimension::px(30);
          s.fond = Couleur::rgb(0x3050a0);
          s.curseur = plateforme::Curseur::main;
        })
        .survol([](Style& s) { s.fond = Couleur::rgb(0x4060c0); })
        .sur_clic([this, id](const Clic&, ContexteDeFenetre&) {
          journal.push_back(std::string("clic ") + id);
        })
        .sur_action("bouton::Appuyer", [this, id](Phase, Propagation& p) {
          journal.push_back(std::string("appui ") + id);
          p.arreter();
        });
    b->enfant(texte(id));
    return b;
  }

  void brancher(FenetreDuCadre& f) {
    champ = f.dispatch().nouvelle_poignee();
    ok = f.dispatch().nouvelle_poignee();
    const IdFocus annuler = f.dispatch().nouvelle_poignee();
    f.fixer_rendu(&rendu);
    f.fixer_systeme_de_texte(&systeme_de_texte);
    f.vue = [this, &f, annuler] {
      auto racine = div();
      racine->contexte(ContexteDeTouches::analyser("Fenetre").value())
          .style([](Style& s) {
            s.direction = DirectionFlex::colonne;
            s.remplissage = {Dimension::px(10), Dimension::px(10), Dimension::px(10), Dimension::px(10)};
            s.ecart_lignes = Dimension::px(10);
            s.alignement_des_elements = Alignement::debut;
          })
          .sur_action("app::FocusSuivant", [this, &f](Phase, Propagation& p) {
            f.focaliser(f.dispatch().est_focalise(champ) ? ok : champ);
            journal.push_back("focus suivant");
            p.arreter();
          });
      auto saisie = div();
      saisie->id("champ")
          .focalisable(champ)
          .contexte(ContexteDeTouches::analyser("Champ").value())
          .style([](Style& s) {
            s.largeur = Dimension::px(200);
            s.hauteur = Dimension::px(30);
            s.bordures = {1, 1, 1, 1};
            s.couleur_de_bordure = Couleur::rgb(0x808080);
            s.curseur = plateforme::Curseur::texte;
          })
          .focus([](Style& s) { s.couleur_de_bordure = Couleur::rgb(0x3050a0); })
          .sur_saisie([this](const std::string& t) { saisi += t; })
          .sur_action("champ::Effacer", [this](Phase, Propagation& p) {
            if (!saisi.empty()) saisi.pop_back();
            p.arreter();
          });
      saisie->enfant(texte(saisi));
      auto rangee = div();
      rangee->style([](Style& s) { s.ecart_colonnes = Dimension::px(10); });
      rangee->enfant(bouton("ok", ok)).enfant(bouton("annuler", annuler));
      racine->enfant(std::move(saisie)).enfant(std::move(rangee));
      return racine;
    };
  }
};

TEST(FenetreDElements, LePointeurAtteintLesBoutonsEtDeplaceLeFocusSansAffichage) {
  auto plateforme = plateforme::essai::PlateformeEssai::creer().value();
  Application app(*plateforme);
  Formulaire formulaire;
  auto f = FenetreDuCadre::ouvrir(app, formulaire.carte, essais::options_de_fenetre("essai", {400, 300})).value();
  formulaire.brancher(*f);
  auto& fe = static_cast<plateforme::essai::FenetreEssai&>(f->fenetre());
  f->dessiner();
  ASSERT_EQ(formulaire.rendu.images, 1);

  using plateforme::BoutonSouris;
  fe.simuler(plateforme::PointeurDeplace{{150, 60}, {}, {}});
  plateforme->avancer(1ms);
  EXPECT_EQ(fe.curseur(), plateforme::Curseur::main);
  EXPECT_GE(formulaire.rendu.images, 2);  // the hover changed
  fe.simuler(plateforme::BoutonEnfonce{BoutonSouris::gauche, {150, 60}, {}, 1});
  fe.simuler(plateforme::BoutonRelache{BoutonSouris::gauche, {150, 60}, {}, 1});
  ASSERT_TRUE(fe.simuler_frappe("enter").has_value());  // the button took no focus: the field's
  fe.simuler(plateforme::BoutonEnfonce{BoutonSouris::gauche, {50, 20}, {}, 1});
  plateforme->avancer(1ms);
  EXPECT_EQ(fe.curseur(), plateforme::Curseur::texte);
  fe.simuler_saisie("ab");
  ASSERT_TRUE(fe.simuler_frappe("backspace").has_value());
  fe.simuler(plateforme::BoutonEnfonce{BoutonSouris::gauche, {50, 60}, {}, 1});
  fe.simuler(plateforme::BoutonRelache{BoutonSouris::gauche, {50, 60}, {}, 1});
  ASSERT_TRUE(fe.simuler_frappe("enter").has_value());
  plateforme->avancer(1ms);
  EXPECT_EQ(formulaire.journal, (std::vector<std::string>{"clic annuler", "appui annuler", "clic ok", "appui ok"}));
  EXPECT_EQ(formulaire.saisi, "a");
  // The frame after the edits shows the field's text.
  std::vector<std::string> lignes;
  for (const auto& p : formulaire.rendu.derniere.primitives())
    if (const auto* l = std::get_if<LigneDeTexte>(&p)) lignes.push_back(l->texte);
  EXPECT_EQ(lignes, (std::vector<std::string>{"a", "ok", "annuler"}));
}

TEST(FenetreDElements, SousXvfbLesClicsEtLesTouchesDeXdotoolAtteignentLeursActions) {
  auto serveur = essais::ServeurXPrive::demarrer();
  ASSERT_TRUE(serveur.has_value()) << "Xvfb n'a pas pu démarrer";
  auto plateforme = essais::ouvrir_x11(serveur->affichage());
  ASSERT_TRUE(plateforme.has_value()) << plateforme.error().message;
  {
    Application app(**plateforme);
    Formulaire formulaire;
    auto f = FenetreDuCadre::ouvrir(app, formulaire.carte,
                                    essais::options_de_fenetre("elements", {400, 300}, plateforme::Point{0, 0}));
    ASSERT_TRUE(f.has_value()) << f.error().message;
    formulaire.brancher(**f);
    ASSERT_TRUE(essais::pomper(**plateforme, [&] { return (*f)->fenetre().est_active(); }));
    ASSERT_TRUE(essais::pomper(**plateforme, [&] { return formulaire.rendu.images > 0; }));
    const auto xdotool = [&](std::vector<std::string> args, const std::function<bool()>& fini) {
      args.insert(args.begin(), "xdotool");
      auto p = essais::Processus::lancer(args, serveur->affichage());
      ASSERT_TRUE(p.has_value());
      ASSERT_EQ(p->attendre(10s, [&] { (*plateforme)->boucle().tourner(5ms); }), 0);
      essais::pomper(**plateforme, fini, 2s);
    };
    auto journal = [&](std::size_t n) { return [&, n] { return formulaire.journal.size() >= n; }; };
    xdotool({"mousemove", "60", "65", "click", "1"}, journal(1));
    xdotool({"key", "Return"}, journal(2));
    xdotool({"mousemove", "50", "25", "click", "1"}, [&] { return (*f)->dispatch().est_focalise(formulaire.champ); });
    xdotool({"type", "--delay", "20", "xyz"}, [&] { return formulaire.saisi.size() >= 3; });
    xdotool({"key", "BackSpace", "Tab", "Return"}, journal(4));
    EXPECT_EQ(formulaire.journal, (std::vector<std::string>{"clic ok", "appui ok", "focus suivant", "appui ok"}));
    EXPECT_EQ(formulaire.saisi, "xy");
    EXPECT_TRUE((*f)->dispatch().est_focalise(formulaire.ok));
  }
}

}  // namespace
}  // namespace orvath::cadriciel::cadre
