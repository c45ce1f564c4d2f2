// Keystrokes from the platform to the framework's actions: headless for
// the sequence delay, then on a private X server driven with xdotool.
#include "cadriciel/cadre/app/fenetre_du_cadre.hpp"

#include "cadriciel/cadre/elements/animation.hpp"
#include "cadriciel/cadre/elements/composant.hpp"
#include "cadriciel/cadre/elements/div.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadriciel/plateforme/essai/fenetre_essai.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "cadriciel/plateforme/x11/plateforme_x11.hpp"
#include "outils_x11.hpp"
#include "processus.hpp"
#include "serveur_x_prive.hpp"

namespace orvath::cadriciel::cadre {
namespace {

using namespace std::chrono_literals;
namespace essais = plateforme::essais;

// A window with a text editor and a button; tab moves the focus between
// them.
struct Scene {
  CarteDesTouches carte;
  std::vector<std::string> journal;
  IdFocus editeur = 0, bouton = 0;

  Scene() {
    for (const auto& [touches, action, contexte] : std::vector<std::array<const char*, 3>>{
             {"ctrl-shift-left", "editeur::SelectionnerMotPrecedent", "Editeur"},
             {"ctrl-a", "editeur::ToutSelectionner", "Editeur"},
             {"backspace", "editeur::Effacer", "Editeur"},
             {"ctrl-k", "editeur::CouperLaLigne", "Editeur"},
             {"ctrl-k ctrl-s", "app::Raccourcis", ""},
             {"enter", "bouton::Appuyer", "Bouton"},
             {"tab", "app::FocusSuivant", ""}})
      EXPECT_TRUE(carte.lier(touches, action, contexte).has_value());
  }

  void brancher(FenetreDuCadre& f) {
    editeur = f.dispatch().nouvelle_poignee();
    bouton = f.dispatch().nouvelle_poignee();
    f.dispatch().focaliser(editeur);
    f.construire = [this, &f](ArbreDeDispatch& a) {
      a.fixer_contexte(ContexteDeTouches::analyser("Fenetre").value());
      a.ecouter_action("app::FocusSuivant", [this, &f](Phase, Propagation& p) {
        f.focaliser(f.dispatch().est_focalise(editeur) ? bouton : editeur);
        journal.push_back("focus suivant");
        p.arreter();
      });
      a.ecouter_action("app::Raccourcis", [this](Phase, Propagation& p) {
        journal.push_back("raccourcis");
        p.arreter();
      });
      a.pousser_noeud();
      a.fixer_contexte(ContexteDeTouches::analyser("Editeur").value());
      a.fixer_focus(editeur);
      for (const char* nom : {"editeur::SelectionnerMotPrecedent", "editeur::ToutSelectionner", "editeur::Effacer",
                              "editeur::CouperLaLigne"})
        a.ecouter_action(nom, [this, nom](Phase, Propagation& p) {
          journal.push_back(nom);
          p.arreter();
        });
      a.ecouter_saisie([this](const std::string& t) { journal.push_back("saisie " + t); });
      a.retirer_noeud();
      a.pousser_noeud();
      a.fixer_contexte(ContexteDeTouches::analyser("Bouton").value());
      a.fixer_focus(bouton);
      a.ecouter_action("bouton::Appuyer", [this](Phase, Propagation& p) {
        journal.push_back("bouton appuyé");
        p.arreter();
      });
      a.retirer_noeud();
    };
  }
};

TEST(FenetreDuCadre, UneSequenceEnAttenteSeResoutASonEcheanceSurLaBoucle) {
  auto plateforme = plateforme::essai::PlateformeEssai::creer().value();
  Application app(*plateforme);
  Scene scene;
  auto f = FenetreDuCadre::ouvrir(app, scene.carte, essais::options_de_fenetre("essai", {400, 300})).value();
  scene.brancher(*f);
  auto& fe = static_cast<plateforme::essai::FenetreEssai&>(f->fenetre());
  ASSERT_TRUE(fe.simuler_frappe("ctrl-k").has_value());
  plateforme->avancer(999ms);
  EXPECT_TRUE(scene.journal.empty());
  plateforme->avancer(1ms);
  EXPECT_EQ(scene.journal, (std::vector<std::string>{"editeur::CouperLaLigne"}));
  ASSERT_TRUE(fe.simuler_frappe("ctrl-k").has_value());
  ASSERT_TRUE(fe.simuler_frappe("ctrl-s").has_value());
  plateforme->avancer(2s);
  EXPECT_EQ(scene.journal, (std::vector<std::string>{"editeur::CouperLaLigne", "raccourcis"}));
}

// The frame's time is the loop's clock: a test that moves the clock moves
// the animations, and a running animation asks for the frames it needs.
TEST(FenetreDuCadre, LesAnimationsSuiventLHorlogeDeLaBoucle) {
  auto plateforme = plateforme::essai::PlateformeEssai::creer().value();
  Application app(*plateforme);
  CarteDesTouches carte;
  auto f = FenetreDuCadre::ouvrir(app, carte, essais::options_de_fenetre("essai", {100, 100})).value();
  f->vue = [] {
    auto carre = div();
    carre->style([](Style& s) {
      s.largeur = Dimension::px(10);
      s.hauteur = Dimension::px(10);
      s.fond = Couleur::rgb(0xffffff);
    });
    return anime({"apparition", 1}, {{200ms, lineaire}}, std::move(carre),
                 [](std::size_t, float t) { return EffetDAnimation{t, 0, 0}; });
  };
  auto opacite = [&]() -> float {
    for (const auto& p : f->contexte().scene().primitives())
      if (const auto* q = std::get_if<Quadrilatere>(&p)) return q->fond.a;
    return 0;
  };
  auto& fe = static_cast<plateforme::essai::FenetreEssai&>(f->fenetre());
  // One turn of the loop: the frame asked before it (a running animation
  // asks for the next one at each frame, so the loop is never idle).
  auto tour = [&] { plateforme->boucle().tourner_sans_attendre(); };
  f->redessiner();
  tour();
  EXPECT_EQ(opacite(), 0);
  const int avant = fe.images_dessinees();
  plateforme->deplacer_l_horloge(50ms);
  tour();
  EXPECT_FLOAT_EQ(opacite(), 0.25f);
  EXPECT_EQ(fe.images_dessinees(), avant + 1);
  plateforme->deplacer_l_horloge(500ms);
  tour();
  EXPECT_EQ(opacite(), 1);
  // Once over, no more frames are asked.
  const int fin = fe.images_dessinees();
  plateforme->deplacer_l_horloge(500ms);
  tour();
  tour();
  EXPECT_EQ(fe.images_dessinees(), fin);
}

// A window draws again when an entity its last frame showed is notified,
// and hands the platform window the channel of the focused text input;
// the channel's calls are updates of the application.
TEST(FenetreDuCadre, LesEntitesMontreesEtLeCanalDeSaisieSuiventLesImages) {
  struct Texte {
    std::string valeur;
  };
  struct Canal final : plateforme::SaisieDeTexte {
    Application& app;
    Entite<Texte> texte;
    Canal(Application& a, Entite<Texte> t) : app(a), texte(std::move(t)) {}
    std::optional<std::pair<std::string, plateforme::PlageUtf16>> texte_dans(plateforme::PlageUtf16 p) override {
      return std::pair{texte.lire().valeur, p};
    }
    std::optional<plateforme::SelectionUtf16> selection() override { return std::nullopt; }
    std::optional<plateforme::PlageUtf16> composition() override { return std::nullopt; }
    void finir_la_composition() override {}
    void remplacer(std::optional<plateforme::PlageUtf16>, std::string_view t) override {
      app.mettre_a_jour(texte, [&](Texte& x, ContexteDEntite<Texte>& cx) {
        x.valeur += t;
        cx.notifier();
      });
    }
    void composer(std::optional<plateforme::PlageUtf16>, std::string_view, std::optional<plateforme::PlageUtf16>) override {}
    std::optional<plateforme::Rectangle> bornes_de(plateforme::PlageUtf16) override { return std::nullopt; }
  };
  auto plateforme = plateforme::essai::PlateformeEssai::creer().value();
  Application app(*plateforme);
  CarteDesTouches carte;
  auto texte = app.nouvelle_entite<Texte>();
  auto autre = app.nouvelle_entite<Texte>();
  bool montre = true;
  auto f = FenetreDuCadre::ouvrir(app, carte, essais::options_de_fenetre("essai", {100, 100})).value();
  auto canal = std::make_shared<Canal>(app, texte);
  std::vector<std::string> vus;
  f->vue = [&] {
    auto b = div();
    b->style([](Style& s) { s.largeur = Dimension::px(10); s.hauteur = Dimension::px(10); });
    b->enfant(composant([&](ContexteDeFenetre& cx) -> ElementBoite {
      if (!montre) return nullptr;
      cx.suivre_entite(texte.id());
      cx.fixer_saisie(canal);
      vus.push_back(texte.lire().valeur);
      return nullptr;
    }));
    return b;
  };
  auto& fe = static_cast<plateforme::essai::FenetreEssai&>(f->fenetre());
  f->redessiner();
  plateforme->executer_en_attente();
  EXPECT_EQ(vus, (std::vector<std::string>{""}));
  ASSERT_NE(fe.saisie(), nullptr);

  // Text committed through the window's channel shows at the next frame.
  EXPECT_TRUE(fe.simuler_validation("é"));
  plateforme->executer_en_attente();
  EXPECT_EQ(vus.back(), "é");
  // A notification of the entity shown draws again; of another, not.
  const int avant = fe.images_dessinees();
  app.mettre_a_jour(autre, [](Texte&, ContexteDEntite<Texte>& cx) { cx.notifier(); });
  plateforme->executer_en_attente();
  EXPECT_EQ(fe.images_dessinees(), avant);
  app.mettre_a_jour(texte, [](Texte& x, ContexteDEntite<Texte>& cx) {
    x.valeur = "ê";
    cx.notifier();
  });
  plateforme->executer_en_attente();
  EXPECT_EQ(fe.images_dessinees(), avant + 1);
  EXPECT_EQ(vus.back(), "ê");

  // Once no frame shows the input, the window forgets both.
  montre = false;
  f->redessiner();
  plateforme->executer_en_attente();
  EXPECT_EQ(fe.saisie(), nullptr);
  EXPECT_FALSE(fe.simuler_validation("x"));
  const int ensuite = fe.images_dessinees();
  app.mettre_a_jour(texte, [](Texte&, ContexteDEntite<Texte>& cx) { cx.notifier(); });
  plateforme->executer_en_attente();
  EXPECT_EQ(fe.images_dessinees(), ensuite);
}

TEST(FenetreDuCadre, SousXvfbLesToucheDeXdotoolAtteignentLesActionsDuFocus) {
  auto serveur = essais::ServeurXPrive::demarrer();
  ASSERT_TRUE(serveur.has_value()) << "Xvfb n'a pas pu démarrer";
  auto plateforme = essais::ouvrir_x11(serveur->affichage());
  ASSERT_TRUE(plateforme.has_value()) << plateforme.error().message;
  {
    Application app(**plateforme);
    Scene scene;
    auto f = FenetreDuCadre::ouvrir(app, scene.carte, essais::options_de_fenetre("cadre", {400, 300}, plateforme::Point{0, 0}));
    ASSERT_TRUE(f.has_value()) << f.error().message;
    scene.brancher(**f);
    ASSERT_TRUE(essais::pomper(**plateforme, [&] { return (*f)->fenetre().est_active(); }));
    const auto xdotool = [&](std::vector<std::string> args, std::size_t attendus) {
      args.insert(args.begin(), "xdotool");
      auto p = essais::Processus::lancer(args, serveur->affichage());
      ASSERT_TRUE(p.has_value());
      ASSERT_EQ(p->attendre(10s, [&] { (*plateforme)->boucle().tourner(5ms); }), 0);
      essais::pomper(**plateforme, [&] { return scene.journal.size() >= attendus; }, 2s);
    };
    xdotool({"key", "--delay", "20", "ctrl+shift+Left", "ctrl+a", "BackSpace"}, 3);
    xdotool({"key", "Tab"}, 4);
    xdotool({"key", "Return", "BackSpace"}, 5);
    xdotool({"key", "Tab"}, 6);
    ASSERT_EQ(essais::executer({"setxkbmap", "fr"}, serveur->affichage()).statut, 0);
    essais::pomper(**plateforme, [] { return false; }, 200ms);
    xdotool({"type", "--delay", "20", "é"}, 7);
    EXPECT_EQ(scene.journal,
              (std::vector<std::string>{"editeur::SelectionnerMotPrecedent", "editeur::ToutSelectionner",
                                        "editeur::Effacer", "focus suivant", "bouton appuyé", "focus suivant",
                                        "saisie é"}));
  }
}

}  // namespace
}  // namespace orvath::cadriciel::cadre
