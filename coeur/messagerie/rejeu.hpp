#pragma once
// The replay of set-aside envelopes: opens them again, once the messaging
// state may know their senders, exactly as the collection opens fetched
// envelopes (one registry transaction each, under fresh negative ranks
// that never reach the relay), then applies what opened. An envelope stays
// set aside while its sender is unknown, at most 30 days; a lost session
// leads to a notice to its sender. One replay runs at a time per engine: a
// replay asked meanwhile makes the running one pass once more.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "coeur/messagerie/application_de_reception.hpp"

namespace orvath::coeur::messagerie {

inline constexpr double duree_de_mise_de_cote = 2592000.0;  // 30 days

boost::asio::awaitable<void> reprendre_enveloppes_de_cote(ContexteDeReception& contexte,
                                                          ApplicationDeReception& application);

}  // namespace orvath::coeur::messagerie
