// The application context built over a data folder: its settings come from
// the folder's "reglages.plist", and it shares the master's store.
#include "coeur/contexte_app.hpp"

#include <gtest/gtest.h>

#include "coeur/branchements_du_maitre.hpp"
#include "coeur/reglages.hpp"
#include "donnees/magasin.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur {
namespace {

using orvath::essais::DossierTemporaire;
using orvath::essais::octets_de;

TEST(ContexteApp, LesReglagesDuDossierEtLeMagasinDuMaitre) {
  DossierTemporaire dossier;
  auto magasin = std::make_shared<donnees::Magasin>();
  {
    Reglages avant(dossier / "reglages.plist", magasin);
    avant.ecrire("langue", donnees::ValeurPlist("fr"));
    ASSERT_TRUE(avant.enregistrer());
  }
  auto app = construire_contexte_app(EntreesDeLApp{nullptr, dossier.chemin(), magasin, 3600});
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->contexte.decalage_utc, 3600);
  EXPECT_EQ(app->contexte.magasin_app, magasin);
  EXPECT_EQ(app->contexte.client_relais, nullptr);
  ASSERT_NE(app->contexte.reglages, nullptr);
  EXPECT_EQ(app->contexte.reglages->lire("langue"), donnees::ValeurPlist("fr"));
}

TEST(ContexteApp, SansFichierOuAvecUnFichierAbimeLeContexteEstConstruit) {
  DossierTemporaire sans;
  auto magasin = std::make_shared<donnees::Magasin>();
  auto vide = construire_contexte_app(EntreesDeLApp{nullptr, sans.chemin(), magasin, 0});
  EXPECT_TRUE(vide->contexte.reglages->instantane().empty());

  DossierTemporaire abime;
  ASSERT_TRUE(magasin->ecrire_fichier(octets_de("pas une liste de propriétés"), abime / "reglages.plist", false));
  auto app = construire_contexte_app(EntreesDeLApp{nullptr, abime.chemin(), magasin, 0});
  EXPECT_TRUE(app->contexte.reglages->instantane().empty());
  EXPECT_TRUE(std::filesystem::exists(abime / "reglages.plist.illisible")) << "le fichier abîmé est gardé de côté";
}

}  // namespace
}  // namespace orvath::coeur
