#pragma once
// How the host's requests leave for the core, and how the screens learn
// that something changed.
//
// `demande_au_coeur` runs a named request on the core's master thread and
// gives its answer as a JSON value; after a coding-agent request ("claude."
// and the method table's 24 names) the supervisor's update step runs on
// the master thread before the answer is given, as after a hook event.
// `demande_routee` first offers a community request (the communities'
// category of the method table) to the host's community handler, which
// answers it without the core's dispatch or declines it; everything else,
// and what it declines, goes to `demande_au_coeur` with the same arguments.
// "avatar.index", which only the desktop answers, is answered by both
// without reaching the core.
//
// Both run on the core environment, never on the GUI thread or the master
// thread, and wait without blocking a thread. An error is an ordinary
// answer (an object with "erreur"); an answer that is not JSON, or one
// that never comes because the core stops, is the null value.
//
// Marking a screen subject is `SujetsChanges::marquer_sujet`
// (sujets_changes.hpp): callable from any thread, each subject once until
// the listener takes the set.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "bureau/coeur/contexte_du_coeur.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

boost::asio::awaitable<donnees::ValeurRequete> demande_au_coeur(std::shared_ptr<const ContexteDuCoeur> contexte,
                                                                std::string nom, donnees::ValeurRequete arguments);

boost::asio::awaitable<donnees::ValeurRequete> demande_routee(std::shared_ptr<const ContexteDuCoeur> contexte,
                                                              std::string nom, donnees::ValeurRequete arguments);

// An answer text read as JSON; the null value when it is not JSON.
donnees::ValeurRequete lire_la_reponse(std::string_view texte);

}  // namespace orvath::bureau
