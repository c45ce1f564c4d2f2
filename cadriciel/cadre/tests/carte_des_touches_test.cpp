#include "cadriciel/cadre/actions/carte_des_touches.hpp"

#include <gtest/gtest.h>

namespace orvath::cadriciel::cadre {
namespace {

std::vector<ContexteDeTouches> chemin(std::initializer_list<const char*> contextes) {
  std::vector<ContexteDeTouches> r;
  for (const char* c : contextes) r.push_back(ContexteDeTouches::analyser(c).value());
  return r;
}

std::vector<Frappe> frappes(std::initializer_list<const char*> textes) {
  std::vector<Frappe> r;
  for (const char* t : textes) r.push_back(Frappe::analyser(t).value());
  return r;
}

TEST(PredicatDeContexte, EvalueLesConditionsSurLeCheminDuFocus) {
  const auto c = chemin({"Fenetre", "Panneau", "Editeur mode=complet"});
  struct Cas {
    const char* condition;
    bool attendu;
  };
  const Cas cas[] = {
      {"Editeur", true},
      {"Panneau", false},  // only the last context counts
      {"!Menu", true},
      {"Editeur && mode == complet", true},
      {"Editeur && mode != complet", false},
      {"mode != ligne", true},
      {"absent != x", true},
      {"Menu || Editeur", true},
      {"!(Menu || Editeur)", false},
      {"Panneau > Editeur", true},
      {"Fenetre > Editeur", true},
      {"Editeur > Panneau", false},
      {"Menu > Editeur", false},
      {"Fenetre > Panneau > Editeur", true},
      {"Editeur && (mode == ligne || mode == complet)", true},
  };
  for (const auto& k : cas) {
    SCOPED_TRACE(k.condition);
    const auto p = PredicatDeContexte::analyser(k.condition);
    ASSERT_TRUE(p.has_value()) << p.error().message;
    EXPECT_EQ(p->evaluer(c), k.attendu);
  }
  EXPECT_FALSE(PredicatDeContexte::analyser("Editeur").value().evaluer({}));
}

TEST(PredicatDeContexte, RefuseLesConditionsMalFormees) {
  for (const char* texte : {"", "&& Editeur", "(Editeur", "Editeur &&", "mode ==", "Editeur )", "a b"}) {
    SCOPED_TRACE(texte);
    const auto p = PredicatDeContexte::analyser(texte);
    ASSERT_FALSE(p.has_value());
    EXPECT_TRUE(p.error().message.starts_with("condition de contexte invalide")) << p.error().message;
  }
  EXPECT_FALSE(ContexteDeTouches::analyser("Editeur mode=").has_value());
}

TEST(CarteDesTouches, LeContexteLePlusProfondPuisLaDerniereLiaisonGagnent) {
  CarteDesTouches carte;
  ASSERT_TRUE(carte.lier("ctrl-a", "app::ToutSelectionner").has_value());
  ASSERT_TRUE(carte.lier("ctrl-a", "panneau::ToutSelectionner", "Panneau").has_value());
  ASSERT_TRUE(carte.lier("ctrl-a", "editeur::DebutDeLigne", "Editeur").has_value());
  ASSERT_TRUE(carte.lier("ctrl-a", "editeur::ToutSelectionner", "Editeur").has_value());
  ASSERT_TRUE(carte.lier("ctrl-shift-left", "editeur::SelectionnerMotPrecedent", "Editeur").has_value());

  const auto dans_l_editeur = chemin({"Fenetre", "Panneau", "Editeur"});
  EXPECT_EQ(carte.chercher(frappes({"ctrl-a"}), dans_l_editeur).actions,
            (std::vector<std::string>{"editeur::ToutSelectionner", "editeur::DebutDeLigne",
                                      "panneau::ToutSelectionner", "app::ToutSelectionner"}));
  // Out of the editor the editor's bindings are gone.
  EXPECT_EQ(carte.chercher(frappes({"ctrl-a"}), chemin({"Fenetre", "Panneau"})).actions,
            (std::vector<std::string>{"panneau::ToutSelectionner", "app::ToutSelectionner"}));
  EXPECT_TRUE(carte.chercher(frappes({"ctrl-shift-left"}), chemin({"Fenetre"})).actions.empty());
  // Modifiers must match exactly; the produced text does not matter.
  auto f = frappes({"ctrl-shift-left"});
  f[0].caractere = "x";
  EXPECT_EQ(carte.chercher(f, dans_l_editeur).actions.size(), 1u);
  EXPECT_TRUE(carte.chercher(frappes({"ctrl-left"}), dans_l_editeur).actions.empty());
}

TEST(CarteDesTouches, UneSequenceSAttendFrappeParFrappe) {
  CarteDesTouches carte;
  ASSERT_TRUE(carte.lier("ctrl-k ctrl-s", "app::Raccourcis").has_value());
  ASSERT_TRUE(carte.lier("ctrl-k", "editeur::CouperLaLigne", "Editeur").has_value());
  const auto c = chemin({"Fenetre", "Editeur"});
  const auto premiere = carte.chercher(frappes({"ctrl-k"}), c);
  EXPECT_TRUE(premiere.prefixe);
  EXPECT_EQ(premiere.actions, (std::vector<std::string>{"editeur::CouperLaLigne"}));
  const auto seconde = carte.chercher(frappes({"ctrl-k", "ctrl-s"}), c);
  EXPECT_FALSE(seconde.prefixe);
  EXPECT_EQ(seconde.actions, (std::vector<std::string>{"app::Raccourcis"}));
  const auto autre = carte.chercher(frappes({"ctrl-k", "x"}), c);
  EXPECT_FALSE(autre.prefixe);
  EXPECT_TRUE(autre.actions.empty());
}

TEST(CarteDesTouches, LesLiaisonsMalFormeesSontRefusees) {
  CarteDesTouches carte;
  EXPECT_FALSE(carte.lier("ctrl-zz", "a").has_value());
  EXPECT_FALSE(carte.lier("", "a").has_value());
  EXPECT_FALSE(carte.lier("ctrl-a", "").has_value());
  EXPECT_FALSE(carte.lier("ctrl-a", "a", "Editeur &&").has_value());
  EXPECT_TRUE(carte.liaisons().empty());
}

TEST(CarteDesTouches, LesMenusMontrentLaFrappeQuiGagnerait) {
  CarteDesTouches carte;
  ASSERT_TRUE(carte.lier("ctrl-s", "app::Enregistrer").has_value());
  ASSERT_TRUE(carte.lier("ctrl-alt-s", "app::Enregistrer", "Editeur").has_value());
  EXPECT_EQ(carte.frappes_de("app::Enregistrer", chemin({"Fenetre", "Editeur"}))->front().texte(), "ctrl-alt-s");
  EXPECT_EQ(carte.frappes_de("app::Enregistrer", chemin({"Fenetre"}))->front().texte(), "ctrl-s");
  EXPECT_FALSE(carte.frappes_de("app::Quitter", chemin({"Fenetre"})).has_value());
}

}  // namespace
}  // namespace orvath::cadriciel::cadre
