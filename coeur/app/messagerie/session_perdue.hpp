// The answer to a lost-session request. A device that lost its session
// with this device opens a new one and sends through it an account message
// "session-perdue"; its reception queued the effect `SessionPerdue`, and
// the effects' executor answers it here:
//   1. the sender's device must be known, the kind exactly "session-perdue",
//      and the request must have come through a session this device holds
//      with that device (in the reception registry);
//   2. that device's stored sessions are narrowed to that session (under
//      the storage lock; a registry that does not load or write stops here);
//   3. my own messages of the last 30 days that the device may see (our
//      conversation for a contact, every conversation for one of my own
//      devices, the groups it belongs to since it joined) are sent to it
//      again through that session, the 300 most recent, oldest first;
//      receivers ignore a message they hold.
// The resend of step 3 happens at most once per (identity, device) every
// 600 seconds of the monotonic clock: a device that keeps losing its
// session, or a burst of requests, costs one resend, not one a request.
#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <cstddef>

#include <boost/asio/awaitable.hpp>

#include "coeur/app/messagerie/contexte_messagerie.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::chrono::seconds intervalle_des_renvois{600};
inline constexpr std::size_t renvois_max = 300;
inline constexpr double duree_des_renvois = 2592000.0;  // 30 days

// The conversations whose messages the sender may see again, each with the
// date after which they are resent (seconds since 2001).
TableParId<double> seuils_de_renvoi(const EtatMessagerie& etat, protocole::VueOctets expediteur, double maintenant);

// Carried out by the effects' executor for one `SessionPerdue`. Never fails.
boost::asio::awaitable<void> repondre_a_la_session_perdue(ContexteMessagerie& contexte, EnveloppeOuverte demande);

}  // namespace orvath::coeur::messagerie
