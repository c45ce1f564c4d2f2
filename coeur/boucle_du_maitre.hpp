#pragma once

#include "coeur/environnement_du_maitre.hpp"

namespace orvath::coeur {

// How many jobs the master runs in one go before it lets its ready local
// tasks run (when jobs keep arriving faster than it takes them).
inline constexpr int taches_d_affilee = 32;

// Body of the master thread: builds a single-threaded runtime with I/O and
// timers and its set of local tasks, builds the master state from the
// environment, then takes the posted jobs one at a time in posting order,
// each with its own copy of the master context, until every job sender is
// gone and the queue is empty. Local tasks still pending then are dropped
// where they stand, on this thread, and the runtime with them. Fatal error:
// "l'environnement du fil maître" when the runtime cannot be built.
void boucle_du_maitre(EnvironnementDuMaitre environnement);

}  // namespace orvath::coeur
