// Press, hover and last-value states kept between frames.

#include "kit/etats.hpp"

#include <gtest/gtest.h>

namespace orvath::kit {
namespace {

namespace cadre = cadriciel::cadre;
using cadriciel::plateforme::BoutonEnfonce;
using cadriciel::plateforme::BoutonRelache;
using cadriciel::plateforme::BoutonSouris;
using cadriciel::plateforme::PointeurDeplace;

class Etats : public ::testing::Test {
 protected:
  cadre::CarteDesTouches carte_;
  cadre::ArbreDeDispatch dispatch_{carte_};
  cadre::ContexteDeFenetre cx_{dispatch_};
  bool enfonce_ = false, survole_ = false;
  DerniereValeur derniere_;
  std::uint64_t valeur_ = 7;

  std::unique_ptr<cadre::Div> vue() {
    auto racine = cadre::div();
    racine->style([](cadre::Style& s) {
      s.largeur = cadre::Dimension::px(200);
      s.hauteur = cadre::Dimension::px(100);
    });
    auto bouton = cadre::div();
    bouton->style([](cadre::Style& s) {
      s.largeur = cadre::Dimension::px(50);
      s.hauteur = cadre::Dimension::px(20);
    });
    auto controle = cadre::canevas(
        [this](const cadre::Bornes&, cadre::ContexteDeFenetre& cx) -> std::any {
          enfonce_ = use_press_state("p-bouton", cx).enfonce;
          survole_ = hover_state("p-bouton", cx).survole;
          derniere_ = last_value_state("p-bouton/p-last-value", valeur_, cx);
          return {};
        },
        nullptr);
    // The handles as the frame before left them.
    track_press(*bouton, cx_.etat<bool>("p-bouton/p-press", false));
    track_hover(*bouton, cx_.etat<bool>("p-bouton/p-hover", false));
    racine->enfant(std::move(bouton)).enfant(std::move(controle));
    return racine;
  }
  void image() {
    auto r = vue();
    cx_.dessiner(*r, 200, 100);
  }
  void envoyer(const cadriciel::plateforme::EvenementDEntree& e) {
    cx_.souris(e);
    if (cx_.image_demandee()) image();
  }
};

TEST_F(Etats, AppuiSurvolEtDerniereValeur) {
  image();
  EXPECT_FALSE(enfonce_ || survole_);
  EXPECT_EQ(derniere_.valeur, 7u);
  EXPECT_FALSE(derniere_.changee);
  envoyer(PointeurDeplace{{10, 10}, {}, {}});
  EXPECT_TRUE(survole_);
  envoyer(BoutonEnfonce{BoutonSouris::gauche, {10, 10}, {}, 1});
  EXPECT_TRUE(enfonce_);
  // Released outside the box: the press ends all the same.
  envoyer(PointeurDeplace{{150, 80}, {}, {}});
  EXPECT_FALSE(survole_);
  EXPECT_TRUE(enfonce_);
  envoyer(BoutonRelache{BoutonSouris::gauche, {150, 80}, {}, 1});
  EXPECT_FALSE(enfonce_);
  valeur_ = 9;
  image();
  EXPECT_EQ(derniere_.valeur, 9u);
  EXPECT_TRUE(derniere_.changee);
  image();
  EXPECT_TRUE(derniere_.changee);
}

}  // namespace
}  // namespace orvath::kit
