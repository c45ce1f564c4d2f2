#pragma once
// The lost-session notice: when an envelope did not open because this
// device no longer holds the session it was sealed for, the sending device
// is told with an account-level content "session-perdue" carrying the lost
// session's value, sealed in a freshly opened session and deposited
// silently. Each device is told at most once every `intervalle_des_avis`
// of the reception context (600 seconds of the monotonic clock unless a
// test lifts it); excluded peers and senders the messaging state does not
// know are never told.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>

#include <boost/asio/awaitable.hpp>

#include "coeur/messagerie/application_de_reception.hpp"

namespace orvath::coeur::messagerie {

boost::asio::awaitable<void> demander_session_perdue(ContexteDeReception& contexte, ApplicationDeReception& application,
                                                     protocole::Octets identite, protocole::Octets appareil);

}  // namespace orvath::coeur::messagerie
