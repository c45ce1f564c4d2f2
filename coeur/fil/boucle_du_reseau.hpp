#pragma once

#include "coeur/fil/canal_bloquant.hpp"
#include "coeur/fil/poignee_reseau.hpp"
#include "coeur/fil/un_coup.hpp"

namespace orvath::coeur {

// What the network thread receives at its start.
struct DepartDuReseau {
  // Where the runtime's handle goes back to the thread that started it.
  fil::CanalBloquant<PoigneeReseau>::Envoyeur remise;
  // Sent, or dropped without a value, to end the thread.
  fil::Signal::Recepteur arret;
};

// Body of the network thread: builds a single-threaded runtime with I/O and
// timers, hands its handle back, runs every task spawned through the handle
// until the stop signal is sent or dropped, then drops the runtime with the
// tasks still on it (they never run further). Fatal errors:
// "l'environnement du réseau" when the runtime cannot be built, "la poignée
// du réseau" when nobody takes the handle.
void boucle_du_reseau(DepartDuReseau depart);

}  // namespace orvath::coeur
