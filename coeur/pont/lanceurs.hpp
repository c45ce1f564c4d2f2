#pragma once

// Small launchers of the bridge on the master thread: each copies what its
// task needs, checks whether a task is needed at all, and places it with
// `lancer_sur_fil_maitre`. None reports whether a task was placed.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <memory>

#include <boost/asio/awaitable.hpp>

#include "coeur/etat_du_maitre.hpp"
#include "coeur/fil/contexte_du_maitre.hpp"
#include "coeur/pont/reponse_de_pont.hpp"

namespace orvath::coeur::pont {

// Places, unless one is already placed or running, a task that waits until
// the messaging engine's lock is free, gives it back at once, clears the
// master state's `attente_du_moteur_en_cours` and marks "messages" and
// "compte". The master state must not be taken by the caller.
void signaler_apres_moteur(ContexteDuMaitre& contexte, std::shared_ptr<CaseDuMoteur> moteur);

// The background run of a request: awaits its outcome and, on an answer,
// marks each of its topics in order; an error or a pass-on marks nothing.
boost::asio::awaitable<void> requete_en_fond(ContexteDuMaitre contexte, boost::asio::awaitable<ReponseDePont> requete);

}  // namespace orvath::coeur::pont
