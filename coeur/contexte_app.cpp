#include "coeur/contexte_app.hpp"

#include "coeur/branchements_du_maitre.hpp"
#include "coeur/reglages.hpp"

namespace orvath::coeur {

std::shared_ptr<AppPartagee> construire_contexte_app(const EntreesDeLApp& entrees) {
  auto app = std::make_shared<AppPartagee>();
  app->contexte.decalage_utc = entrees.decalage_utc;
  app->contexte.reglages = std::make_shared<Reglages>(entrees.dossier / "reglages.plist", entrees.magasin);
  app->contexte.magasin_app = entrees.magasin;
  return app;
}

}  // namespace orvath::coeur
