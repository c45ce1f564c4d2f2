// The messaging of the open account in the running core: the bridge's
// messaging handler, and the opening that the account's opening calls once
// the engine is installed. The opening builds the messaging context over
// the account's folder "messagerie" (directory from the vault, history
// from "messages.json", send queue from "envois.json"), starts the
// messaging timer task, registers the tokens at the relay, and starts the
// reception: a collection of the mailbox, then the direct connection's
// events (on the network thread), each ending with the deferred effects
// (the receipts) and the topic "messages" when something was applied.
//
//   auto place = std::make_shared<PlaceDeLaMessagerie>();
//   pont.inscrire_famille(pont::Famille::Messagerie, traitant_de_messagerie(place));
//   ouverture.apres_ouverture = [place](auto& c, const auto& compte) { ouvrir_la_messagerie(*place, c, compte); };
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "coeur/app/messagerie/contexte_messagerie.hpp"
#include "coeur/compte/ouverture_du_compte.hpp"
#include "coeur/pont/pont.hpp"

namespace orvath::coeur::messagerie {

struct ReceptionDeLaMessagerie;

// Where the running core keeps the messaging of the open account; touched
// on the master thread only.
struct PlaceDeLaMessagerie {
  std::shared_ptr<ContexteMessagerie> contexte;
  std::shared_ptr<ReceptionDeLaMessagerie> reception;
  // Called once a reception pass saved the state, before its ranks are
  // recorded applied (the test driver stops there).
  std::function<void()> apres_enregistrement;
  // The messaging's wall clock in milliseconds since 1970 (the system's
  // when empty; the test driver fixes it).
  std::function<std::int64_t()> horloge_ms;
};

// The messaging family's handler: the messaging requests of the open
// account; every name is passed on while no account is open.
pont::TraitantDeFamille traitant_de_messagerie(std::shared_ptr<PlaceDeLaMessagerie> place);

// The messaging's share of the polled names: "messages.directOuvert"
// answers {"pret": bool}, whether the direct link last reported itself
// ready (false before the messaging opened); the others are passed on.
pont::TraitantDeFamille traitant_des_annonces_de_messagerie(std::shared_ptr<PlaceDeLaMessagerie> place);

void ouvrir_la_messagerie(PlaceDeLaMessagerie& place, ContexteDuMaitre& contexte,
                          const compte::MessagerieDuCompte& compte);

// One collection of the mailbox, as the reception does when it connects
// again: what waits at the relay is applied, then the deferred effects and
// the topic "messages" when something changed. On the master thread;
// nothing before the messaging opened and its reception's own first
// collection (which follows the mailbox tokens' registration) is over.
boost::asio::awaitable<void> relever_la_boite(PlaceDeLaMessagerie& place);

}  // namespace orvath::coeur::messagerie
