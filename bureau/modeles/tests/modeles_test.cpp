// The model registry over a real bridge: every object installed, and the
// app theme built from the core's "apparence.app" read through the
// registry's cached sender, whose changed answer marks "reglages".

#include "bureau/modeles/modeles.hpp"

#include <gtest/gtest.h>

#include "bureau/coeur/tests/coeur_d_essai.hpp"
#include "bureau/ecrans/theme_app.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "coeur/pont/table_des_methodes.hpp"
#include "kit/theme.hpp"

namespace orvath::modeles {
namespace {

TEST(Modeles, LeThemeDeLAppVientDuPontDesModeles) {
  std::vector<coeur::pont::Famille> familles;
  for (auto f : coeur::pont::toutes_les_familles()) familles.push_back(f);
  bureau::essai::CoeurDEssai coeur(familles);
  coeur.repondre("apparence.app", R"({"mode":"sombre","schema":"sombre"})");
  auto plateforme = cadriciel::plateforme::essai::PlateformeEssai::creer();
  ASSERT_TRUE(plateforme);
  cadriciel::cadre::Application app(**plateforme);
  kit::install_theme(app);
  ecrans::theme_app::suivre_apparence_systeme(false, false, app);
  EXPECT_FALSE(kit::PTheme::global(app).dark);

  installer_les_modeles(app, coeur.contexte);
  const Modeles* m = app.global<Modeles>();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->documents && m->assistant && m->notes && m->jour && m->claude && m->appels && m->pont && m->sujets);
  EXPECT_EQ(m->sujets, coeur.contexte->sujets);

  // The first read starts the fetch; its changed answer marks "reglages",
  // after which the theme reads the cached answer.
  ecrans::theme_app::appliquer_theme_app(app);
  bureau::essai::attendre_que([&] { return coeur.contexte->cache->nombre_en_cours() == 0; });
  EXPECT_EQ(coeur.contexte->sujets->prendre().count("reglages"), 1u);
  ecrans::theme_app::appliquer_theme_app(app);
  EXPECT_TRUE(kit::PTheme::global(app).dark);
  EXPECT_EQ(coeur.appels_de("apparence.app"), 1u);
  EXPECT_EQ(coeur.appels()[0].arguments, "{}");
}

}  // namespace
}  // namespace orvath::modeles
