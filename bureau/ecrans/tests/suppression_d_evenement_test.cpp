// Deleting a space's event from its page: the delete button's handler
// sends the request through the real bridge to a real master thread.

#include "bureau/ecrans/suppression_d_evenement.hpp"

#include <gtest/gtest.h>

#include "bureau/coeur/tests/coeur_d_essai.hpp"
#include "bureau/modeles/modeles.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"

namespace orvath::ecrans {
namespace {

TEST(SuppressionDEvenement, LeBoutonEnvoieLaDemandeAvecLIdentifiantParLePontReel) {
  bureau::essai::CoeurDEssai c({coeur::pont::Famille::Domaines});
  c.repondre("espaces.supprimerEvenement", R"({"ok":true})");
  auto p = cadriciel::plateforme::essai::PlateformeEssai::creer();
  ASSERT_TRUE(p);
  cadriciel::cadre::Application app(**p);
  modeles::Modeles m;
  m.pont = bureau::pont_du_coeur(c.contexte);
  app.fixer_global(std::move(m));
  const auto clic = supprimer_evenement(std::string("7f3c2a10-0000-4000-8000-00000000002a"));
  cadriciel::cadre::CarteDesTouches carte;
  cadriciel::cadre::ArbreDeDispatch d(carte);
  cadriciel::cadre::ContexteDeFenetre cx(d);
  (*clic)(kit::Clic{}, cx, app);
  c.attendre_appels("espaces.supprimerEvenement", 1);
  const auto appels = c.appels();
  ASSERT_EQ(appels.size(), 1u);
  EXPECT_EQ(appels[0].nom, "espaces.supprimerEvenement");
  EXPECT_EQ(appels[0].arguments, R"({"id":"7f3c2a10-0000-4000-8000-00000000002a"})");
}

}  // namespace
}  // namespace orvath::ecrans
