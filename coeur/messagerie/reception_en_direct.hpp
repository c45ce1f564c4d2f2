#pragma once
// The reception task of the messaging timers: one task on the master
// thread's runtime that collects the mailbox at start, then takes the
// direct connection's events in order: "releve" runs a collection cycle,
// "courrier" opens the pushed envelope (and acknowledges it when it is not
// ephemeral). Every path ends with the apply step, and failed envelopes
// (set aside by the failure hook) are replayed at once, which also tells
// the senders of lost sessions. The task ends when the event channel
// closes.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "coeur/fil/canal_async.hpp"
#include "coeur/messagerie/application_de_reception.hpp"
#include "coeur/relais/liaison_directe.hpp"

namespace orvath::coeur::messagerie {

// One collection cycle (pages of 500, batches of 50; meanwhile the apply
// steps wait for its end and pushed envelopes apply only their own rank),
// then the apply step,
// then the replay when an envelope failed.
boost::asio::awaitable<void> relever_et_appliquer(ContexteDeReception& contexte, ApplicationDeReception& application);

// One pushed envelope: opened, applied, and acknowledged unless ephemeral.
boost::asio::awaitable<void> recevoir_courrier(ContexteDeReception& contexte, ApplicationDeReception& application,
                                               relais::EvenementDirect::Courrier courrier);

// The task. The context and the application must outlive it.
boost::asio::awaitable<void> recevoir_en_direct(ContexteDeReception& contexte, ApplicationDeReception& application,
                                                fil::CanalAsync<relais::EvenementDirect>::Recepteur evenements);

}  // namespace orvath::coeur::messagerie
