#include "bureau/ecrans/suppression_d_evenement.hpp"

#include "bureau/modeles/modeles.hpp"

namespace orvath::ecrans {

void supprimer_evenement(bureau::PontDesEcrans& pont, std::string_view id) {
  pont.envoyer("espaces.supprimerEvenement", donnees::ValeurRequete::objet({{"id", std::string(id)}}));
}

kit::PClickHandler supprimer_evenement(std::string id) {
  return kit::on_click([id = std::move(id)](const kit::Clic&, cadriciel::cadre::ContexteDeFenetre&,
                                            cadriciel::cadre::Application& app) {
    const auto* m = app.global<modeles::Modeles>();
    if (m && m->pont) supprimer_evenement(*m->pont, id);
  });
}

}  // namespace orvath::ecrans
