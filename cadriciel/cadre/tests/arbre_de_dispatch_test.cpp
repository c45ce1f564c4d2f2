#include "cadriciel/cadre/actions/arbre_de_dispatch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvath::cadriciel::cadre {
namespace {

using namespace std::chrono_literals;

Frappe frappe(const char* texte, std::optional<std::string> caractere = {}) {
  auto f = Frappe::analyser(texte).value();
  f.caractere = std::move(caractere);
  return f;
}

// A window: Fenetre > Panneau > { Editeur (focus), Bouton (focus) }.
class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(carte_.lier("ctrl-a", "app::ToutSelectionner").has_value());
    ASSERT_TRUE(carte_.lier("ctrl-a", "editeur::ToutSelectionner", "Editeur").has_value());
    ASSERT_TRUE(carte_.lier("ctrl-shift-left", "editeur::SelectionnerMotPrecedent", "Editeur").has_value());
    ASSERT_TRUE(carte_.lier("backspace", "editeur::Effacer", "Editeur").has_value());
    ASSERT_TRUE(carte_.lier("ctrl-k ctrl-s", "app::Raccourcis").has_value());
    ASSERT_TRUE(carte_.lier("ctrl-k", "editeur::CouperLaLigne", "Editeur").has_value());
    ASSERT_TRUE(carte_.lier("enter", "bouton::Appuyer", "Bouton").has_value());
    editeur_ = arbre_.nouvelle_poignee();
    bouton_ = arbre_.nouvelle_poignee();
    construire();
  }

  // The frame's painting: contexts, focus targets and listeners.
  void construire(bool editeur_gere_tout_selectionner = true) {
    arbre_.commencer_l_image();
    arbre_.fixer_contexte(ContexteDeTouches::analyser("Fenetre").value());
    arbre_.ecouter_action("app::ToutSelectionner", [this](Phase, Propagation& p) {
      journal_.push_back("fenêtre: tout sélectionner");
      p.arreter();
    });
    arbre_.ecouter_action("app::Raccourcis", [this](Phase, Propagation& p) {
      journal_.push_back("fenêtre: raccourcis");
      p.arreter();
    });
    arbre_.ecouter_touche([this](const Frappe& f, Phase phase, Propagation&) {
      if (phase == Phase::capture) journal_.push_back("fenêtre capture " + f.texte());
    });
    arbre_.pousser_noeud();
    arbre_.fixer_contexte(ContexteDeTouches::analyser("Panneau").value());
    {
      arbre_.pousser_noeud();
      arbre_.fixer_contexte(ContexteDeTouches::analyser("Editeur mode=complet").value());
      arbre_.fixer_focus(editeur_);
      for (const char* a : {"editeur::SelectionnerMotPrecedent", "editeur::Effacer", "editeur::CouperLaLigne"})
        arbre_.ecouter_action(a, [this, a](Phase, Propagation& p) {
          journal_.push_back(std::string("éditeur: ") + a);
          p.arreter();
        });
      if (editeur_gere_tout_selectionner)
        arbre_.ecouter_action("editeur::ToutSelectionner", [this](Phase, Propagation& p) {
          journal_.push_back("éditeur: tout sélectionner");
          p.arreter();
        });
      arbre_.ecouter_saisie([this](const std::string& t) { journal_.push_back("saisie " + t); });
      arbre_.retirer_noeud();
    }
    {
      arbre_.pousser_noeud();
      arbre_.fixer_contexte(ContexteDeTouches::analyser("Bouton").value());
      arbre_.fixer_focus(bouton_);
      arbre_.ecouter_action("bouton::Appuyer", [this](Phase, Propagation& p) {
        journal_.push_back("bouton: appuyé");
        p.arreter();
      });
      arbre_.retirer_noeud();
    }
    arbre_.retirer_noeud();
  }

  std::vector<std::string> taper(std::initializer_list<Frappe> frappes) {
    journal_.clear();
    for (const auto& f : frappes) arbre_.frappe(f, maintenant_);
    return journal_;
  }

  CarteDesTouches carte_;
  ArbreDeDispatch arbre_{carte_};
  IdFocus editeur_ = 0, bouton_ = 0;
  plateforme::Instant maintenant_{};
  std::vector<std::string> journal_;
};

TEST_F(DispatchTest, LesFrappesAtteignentLesActionsParLeursContextes) {
  arbre_.focaliser(editeur_);
  EXPECT_EQ(taper({frappe("ctrl-shift-left"), frappe("ctrl-a"), frappe("backspace")}),
            (std::vector<std::string>{"fenêtre capture ctrl-shift-left", "éditeur: editeur::SelectionnerMotPrecedent",
                                      "fenêtre capture ctrl-a", "éditeur: tout sélectionner",
                                      "fenêtre capture backspace", "éditeur: editeur::Effacer"}));
  // Focus on the button: the editor's bindings are out of reach.
  arbre_.focaliser(bouton_);
  EXPECT_EQ(taper({frappe("ctrl-a"), frappe("enter"), frappe("backspace")}),
            (std::vector<std::string>{"fenêtre capture ctrl-a", "fenêtre: tout sélectionner", "fenêtre capture enter",
                                      "bouton: appuyé", "fenêtre capture backspace"}));
}

TEST_F(DispatchTest, UneActionSansEcouteurLaissePlaceALaLiaisonSuivante) {
  construire(false);
  arbre_.focaliser(editeur_);
  EXPECT_EQ(taper({frappe("ctrl-a")}),
            (std::vector<std::string>{"fenêtre capture ctrl-a", "fenêtre: tout sélectionner"}));
}

TEST_F(DispatchTest, LeTexteSansLiaisonVaALaSaisieFocalisee) {
  arbre_.focaliser(editeur_);
  EXPECT_EQ(taper({frappe("é", "é"), frappe("shift-a", "A")}),
            (std::vector<std::string>{"fenêtre capture é", "saisie é", "fenêtre capture shift-a", "saisie A"}));
  arbre_.focaliser(bouton_);
  EXPECT_EQ(taper({frappe("x", "x")}), (std::vector<std::string>{"fenêtre capture x"}));
}

TEST_F(DispatchTest, UneCaptureQuiArreteLaPropagationPrendLaTouche) {
  arbre_.focaliser(editeur_);
  arbre_.ecouter_touche([](const Frappe&, Phase phase, Propagation& p) {
    if (phase == Phase::capture) p.arreter();
  });  // on the root, added last
  EXPECT_EQ(taper({frappe("backspace")}), (std::vector<std::string>{"fenêtre capture backspace"}));
}

TEST_F(DispatchTest, LesSequencesAttendentLaFrappeSuivanteOuLeurDelai) {
  arbre_.focaliser(editeur_);
  EXPECT_EQ(taper({frappe("ctrl-k"), frappe("ctrl-s")}),
            (std::vector<std::string>{"fenêtre capture ctrl-k", "fenêtre: raccourcis"}));
  // Another key: the waiting one does what it binds alone, then the key.
  EXPECT_EQ(taper({frappe("ctrl-k"), frappe("x", "x")}),
            (std::vector<std::string>{"fenêtre capture ctrl-k", "éditeur: editeur::CouperLaLigne",
                                      "fenêtre capture x", "saisie x"}));
  // No key before the delay: the waiting one runs at the deadline.
  journal_.clear();
  arbre_.frappe(frappe("ctrl-k"), maintenant_);
  ASSERT_TRUE(arbre_.echeance_de_sequence().has_value());
  EXPECT_FALSE(arbre_.expirer(maintenant_ + 999ms));
  EXPECT_TRUE(arbre_.expirer(maintenant_ + 1s));
  EXPECT_EQ(journal_, (std::vector<std::string>{"fenêtre capture ctrl-k", "éditeur: editeur::CouperLaLigne"}));
  EXPECT_FALSE(arbre_.echeance_de_sequence().has_value());
}

TEST_F(DispatchTest, LeFocusSuitSesPoigneesEtSonChemin) {
  arbre_.focaliser(editeur_);
  EXPECT_TRUE(arbre_.est_focalise(editeur_));
  EXPECT_TRUE(arbre_.contient_le_focus(editeur_));
  EXPECT_FALSE(arbre_.contient_le_focus(bouton_));
  std::vector<std::string> noms;
  for (const auto& c : arbre_.contextes_du_chemin()) noms.push_back(c.identifiants.front());
  EXPECT_EQ(noms, (std::vector<std::string>{"Fenetre", "Panneau", "Editeur"}));
  // A focused target not painted in this frame leaves the path at the
  // root.
  arbre_.focaliser(arbre_.nouvelle_poignee());
  EXPECT_EQ(arbre_.contextes_du_chemin().size(), 1u);
  EXPECT_TRUE(arbre_.dispatcher_action("app::ToutSelectionner"));
  EXPECT_FALSE(arbre_.dispatcher_action("editeur::Effacer"));
}

}  // namespace
}  // namespace orvath::cadriciel::cadre
