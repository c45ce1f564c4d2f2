#pragma once
// The delete button of an event on a space's page: it asks the core to
// delete the event ("espaces.supprimerEvenement" with {"id"}), fire and
// forget, through the screens' request bridge.
//
//   bouton.on_click = supprimer_evenement(evenement.id);

#include <string>
#include <string_view>

#include "bureau/coeur/pont_des_ecrans.hpp"
#include "kit/rappels.hpp"

namespace orvath::ecrans {

void supprimer_evenement(bureau::PontDesEcrans& pont, std::string_view id);
// The click handler, over the bridge of the application's models (nothing
// is sent when none is installed).
kit::PClickHandler supprimer_evenement(std::string id);

}  // namespace orvath::ecrans
