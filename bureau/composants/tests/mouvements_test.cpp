// The pop-in step, the frame curves and the resize edges, as tables.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "bureau/composants/apparition.hpp"
#include "bureau/composants/bord_de_fenetre.hpp"
#include "bureau/composants/courbes.hpp"
#include "bureau/composants/sol/fond.hpp"

namespace orvath::composants {
namespace {

using namespace std::chrono_literals;
using cadriciel::plateforme::Instant;

TEST(Apparition, Table) {
  const Instant t0{};
  struct Cas {
    const char* nom;
    bool reduit;
    bool fermeture;
    std::chrono::milliseconds ecoule;
    float echelle, opacite;
    bool en_cours;
  };
  const Cas cas[] = {
      {"réduit, ouverture à 60 ms", true, false, 60ms, 1, 0.5f, true},
      {"réduit, ouverture finie", true, false, 120ms, 1, 1, false},
      {"fermeture à 80 ms", false, true, 80ms, 0.6f, 1, true},
      {"fermeture finie", false, true, 160ms, 0.2f, 0, false},
      {"fermeture bien après", false, true, 2000ms, 0.2f, 0, false},
      {"réduit, fermeture à 60 ms", true, true, 60ms, 1, 0.5f, true},
      {"ouverture au début", false, false, 0ms, 0.2f, 0, true},
      {"ouverture bien après", false, false, 5000ms, 1, 1, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Apparition a;
    a.debut = t0;
    if (c.fermeture) a.fin = t0;
    const EchelleEtOpacite r = apparition_a(a, t0 + c.ecoule, c.reduit);
    EXPECT_NEAR(r.echelle, c.echelle, 1e-5);
    EXPECT_NEAR(r.opacite, c.opacite, 1e-5);
    EXPECT_EQ(r.en_cours, c.en_cours);
  }
  // The spring overshoots (damping ratio 0.8) and is opaque from half of
  // its growth on; the clock going back counts as no time.
  Apparition a;
  a.debut = t0;
  float plus_grande = 0;
  for (int ms = 0; ms < 400; ms += 5) plus_grande = std::max(plus_grande, apparition_a(a, t0 + std::chrono::milliseconds(ms), false).echelle);
  EXPECT_GT(plus_grande, 1.0f);
  EXPECT_EQ(apparition_a(a, t0 - 1s, false).echelle, 0.2f);
  Apparition premier;
  apparition_a(premier, t0 + 3s, false);
  EXPECT_EQ(premier.debut, t0 + 3s) << "the start is the first read";
}

TEST(Courbes, EntreeEtSortie) {
  courbes::Apparition a{.dx = 0, .dy = 10, .fondu = true};
  struct Cas {
    float p, opacite, haut;
  };
  for (const Cas& c : {Cas{0, 0, 10}, Cas{0.5f, 0.75f, 5}, Cas{1, 1, 0}}) {
    const auto i = courbes::entree_animee(a, 0, c.p);
    EXPECT_FLOAT_EQ(*i.opacite, c.opacite);
    EXPECT_FLOAT_EQ(*i.haut, c.haut);
    EXPECT_FLOAT_EQ(*i.gauche, 0);
  }
  // A leading delay holds the start state.
  a.premier_actif = 1;
  EXPECT_FLOAT_EQ(*courbes::entree_animee(a, 0, 0.9f).opacite, 0);
  EXPECT_FLOAT_EQ(*courbes::entree_animee(a, 0, 0.9f).haut, 10);
  // Without movement only the opacity follows p, whatever the offsets.
  const courbes::Apparition immobile{.dx = 4, .dy = 10, .fondu = true, .sans_mouvement = true};
  const auto i = courbes::entree_animee(immobile, 0, 0.3f);
  EXPECT_FLOAT_EQ(*i.opacite, 0.3f);
  EXPECT_FALSE(i.haut || i.gauche);
  // A NaN offset counts as movement.
  EXPECT_TRUE(courbes::entree_animee({.dx = std::nanf("")}, 0, 0.5f).gauche);
  // The exit.
  const auto s = courbes::sortie_animee({.dx = 0, .dy = 8, .fondu = true}, 0.25f);
  EXPECT_FLOAT_EQ(*s.opacite, 0.75f);
  EXPECT_FLOAT_EQ(*s.haut, 2);
  EXPECT_FALSE(courbes::sortie_animee({}, 0.5f).opacite);
}

TEST(Courbes, AutresCourbes) {
  const auto r = courbes::replier_la_ligne(40, true, 0.99f);
  EXPECT_FLOAT_EQ(*r.hauteur, 40);
  EXPECT_FLOAT_EQ(*courbes::replier_la_ligne(40, true, 1).hauteur, 0);
  EXPECT_FLOAT_EQ(*courbes::replier_la_ligne(40, false, 0.25f).hauteur, 30);
  EXPECT_FLOAT_EQ(*courbes::replier_la_ligne(40, false, 0.625f).opacite, 0);
  EXPECT_TRUE(r.debordement_cache);
  const auto v = courbes::vol_en_arc(0, 100, 0, 0, 0.5f);
  EXPECT_FLOAT_EQ(*v.largeur, 29);
  EXPECT_NEAR(*v.haut, -46 + 118 - 14.5f, 1e-4);
  EXPECT_FLOAT_EQ(*courbes::vol_en_arc(0, 0, 0, 0, 0.95f).opacite, 0.5f);
  const auto o0 = courbes::onde_de_parole(40, 0), o1 = courbes::onde_de_parole(40, 1);
  EXPECT_FLOAT_EQ(*o0.largeur, 50);
  EXPECT_FLOAT_EQ(*o0.opacite, 0.7f);
  EXPECT_FLOAT_EQ(*o1.haut, -17);
  EXPECT_FLOAT_EQ(*o1.opacite, 0);
  EXPECT_FLOAT_EQ(*courbes::descendre_en_place(false, 0).haut, -2);
  EXPECT_FALSE(courbes::descendre_en_place(true, 0).haut);
  EXPECT_FLOAT_EQ(*courbes::glisser_vers_le_bas(false, 0).haut, -10);
  EXPECT_FLOAT_EQ(*courbes::fondu_entrant(0.5f).opacite, 0.875f);
  EXPECT_FLOAT_EQ(courbes::pulsation_de_lueur(0), 0.7f);
  EXPECT_FLOAT_EQ(courbes::pulsation_de_lueur(0.5f), 1.0f);
  const auto rien = courbes::sans_animation(0.3f);
  EXPECT_FALSE(rien.opacite || rien.haut || rien.largeur);
  // The fade step of the voice room.
  EXPECT_FLOAT_EQ(fondu(0.2f, 0.9f, 0), 0.2f);
  EXPECT_FLOAT_EQ(fondu(0.2f, 0.9f, 1), 0.9f);
  EXPECT_FLOAT_EQ(fondu(0.2f, 0.9f, 7), 0.9f);
}

TEST(BordDeFenetre, Table) {
  using B = BordDeFenetre;
  const cadriciel::plateforme::Tuilage libre{}, haut{true, false, false, false};
  struct Cas {
    float x, y;
    cadriciel::plateforme::Tuilage t;
    std::optional<B> bord;
  };
  const Cas cas[] = {
      {5, 5, libre, B::HautGauche},   {400, 5, libre, B::Haut},       {400, 595, libre, B::Bas},
      {5, 300, libre, B::Gauche},     {795, 300, libre, B::Droite},   {15, 5, libre, B::HautGauche},
      {795, 595, libre, B::BasDroite}, {5, 595, libre, B::BasGauche}, {795, 5, libre, B::HautDroite},
      {400, 15, libre, std::nullopt}, {10, 300, libre, std::nullopt}, {400, 300, libre, std::nullopt},
      {400, 5, haut, std::nullopt},   {5, 5, haut, B::Gauche},
      {5, 5, cadriciel::plateforme::Tuilage::complet(), std::nullopt},
      {795, 595, cadriciel::plateforme::Tuilage::complet(), std::nullopt},
  };
  for (const Cas& c : cas) EXPECT_EQ(bord_de_redimensionnement(c.x, c.y, 800, 600, c.t), c.bord) << c.x << "," << c.y;
}

TEST(Voile, CoinsSelonLeTuilage) {
  using cadriciel::cadre::Coins;
  using cadriciel::plateforme::Tuilage;
  EXPECT_EQ(rayons_du_voile(Tuilage{}), (Coins{10, 10, 10, 10}));
  EXPECT_EQ(rayons_du_voile(Tuilage{false, true, false, false}), (Coins{0, 10, 10, 0}));
  EXPECT_EQ(rayons_du_voile(Tuilage{false, true, true, false}), (Coins{0, 0, 0, 0}));
  EXPECT_EQ(rayons_du_voile(Tuilage{true, false, false, false}), (Coins{0, 0, 10, 10}));
  EXPECT_EQ(rayons_du_voile(std::nullopt), (Coins{0, 0, 0, 0}));
}

}  // namespace
}  // namespace orvath::composants
