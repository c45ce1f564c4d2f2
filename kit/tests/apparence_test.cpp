// The theme follows each window's appearance and keeps the user's choices.

#include "kit/apparence.hpp"

#include <gtest/gtest.h>

#include "cadriciel/plateforme/essai/fenetre_essai.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"

namespace orvath::kit {
namespace {

namespace cadre = cadriciel::cadre;
using cadriciel::plateforme::Apparence;
using cadriciel::plateforme::essai::FenetreEssai;

class Apparences : public ::testing::Test {
 protected:
  void SetUp() override {
    auto p = cadriciel::plateforme::essai::PlateformeEssai::creer();
    ASSERT_TRUE(p);
    plateforme_ = std::move(*p);
    app_ = std::make_unique<cadre::Application>(*plateforme_);
    install_theme(*app_);
    auto f = cadre::FenetreDuCadre::ouvrir(*app_, carte_, {});
    ASSERT_TRUE(f);
    fenetre_ = std::move(*f);
    notifications_ = std::make_shared<int>(0);
    observation_ = app_->observer_global<PTheme>([n = notifications_](cadre::Application&) { ++*n; });
  }
  FenetreEssai& essai() { return static_cast<FenetreEssai&>(fenetre_->fenetre()); }
  const PTheme& theme() { return PTheme::global(*app_); }
  // Images the window drew when its loop turned.
  int images() {
    plateforme_->boucle().tourner_sans_attendre();
    return essai().images_dessinees();
  }

  std::unique_ptr<cadriciel::plateforme::essai::PlateformeEssai> plateforme_;
  std::unique_ptr<cadre::Application> app_;
  cadre::CarteDesTouches carte_;
  std::unique_ptr<cadre::FenetreDuCadre> fenetre_;
  std::shared_ptr<int> notifications_;
  cadre::Abonnement observation_;
};

TEST_F(Apparences, UneFenetreSombreVibranteDonneLeThemeSombreEtGardeLesReglages) {
  essai().simuler_apparence(Apparence::sombre_vibrante);
  follow_window_appearance(*fenetre_, *app_);
  EXPECT_EQ(theme(), PTheme::built_in(true));
  app_->mettre_a_jour_global<PTheme>([](PTheme& t, cadre::Application&) {
    t.opaque = true;
    t.flat_mode = true;
    t.reduced_motion = true;
  });
  essai().simuler_apparence(Apparence::claire_vibrante);
  EXPECT_FALSE(theme().dark);
  EXPECT_TRUE(theme().opaque && theme().flat_mode && theme().reduced_motion);
  essai().simuler_apparence(Apparence::sombre_vibrante);
  PTheme attendu = PTheme::built_in(true);
  attendu.opaque = attendu.flat_mode = attendu.reduced_motion = true;
  EXPECT_EQ(theme(), attendu);
  EXPECT_GE(images(), 1);
}

TEST_F(Apparences, LeSolEtLAccentDeLUtilisateurSurviventAuxBascules) {
  PGroundSpec sol = sol_clair();
  sol.stops = {Couleur::rgb(0xF4D27A), Couleur::rgb(0xB8862E)};
  sol.name = "ambiance";
  const Couleur teinte = Couleur::rgb(0x2F49C9);
  remplacer_le_theme(*app_, apply_accent(PTheme::from_ground(sol), teinte));
  follow_window_appearance(*fenetre_, *app_);
  for (Apparence a : {Apparence::sombre, Apparence::claire, Apparence::sombre_vibrante}) {
    essai().simuler_apparence(a);
    // The ground, not the window, decides light or dark.
    EXPECT_FALSE(theme().dark);
    EXPECT_EQ(theme().ground, sol);
    ASSERT_TRUE(theme().custom_accent);
    EXPECT_EQ(theme().custom_accent->tint, teinte);
  }
}

TEST_F(Apparences, MoinsDAnimationsNeRedessineQueSurChangement) {
  const int avant = images();
  const int notes = *notifications_;
  set_reduced_motion(false, *app_);
  EXPECT_EQ(images(), avant);
  EXPECT_EQ(*notifications_, notes);
  set_reduced_motion(true, *app_);
  EXPECT_TRUE(theme().reduced_motion);
  EXPECT_EQ(*notifications_, notes + 1);
  EXPECT_EQ(images(), avant + 1);
  // Everything else is the theme it was.
  PTheme sans = theme();
  sans.reduced_motion = false;
  EXPECT_EQ(sans, PTheme::built_in(false));
}

}  // namespace
}  // namespace orvath::kit
