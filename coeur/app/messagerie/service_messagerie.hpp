// The messaging of the open account in the running core: the bridge's
// messaging handler, and the opening that the account's opening calls once
// the engine is installed. The opening builds the messaging context over
// the account's folder "messagerie" (directory from the vault, history
// from "messages.json", send queue from "envois.json"), starts the
// messaging timers with the first account (they keep the direct link and
// take its events), registers the tokens at the relay, and runs the
// account's catch-up: the mailbox collected and applied, the queued
// account messages sent.
//
//   auto place = std::make_shared<PlaceDeLaMessagerie>();
//   pont.inscrire_famille(pont::Famille::Messagerie, traitant_de_messagerie(place));
//   ouverture.apres_ouverture = [place](auto& c, const auto& compte) { ouvrir_la_messagerie(place, c, compte); };
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "coeur/app/messagerie/contexte_messagerie.hpp"
#include "coeur/app/messagerie/place_de_la_messagerie.hpp"
#include "coeur/compte/ouverture_du_compte.hpp"
#include "coeur/pont/pont.hpp"

namespace orvath::coeur::messagerie {

// The messaging family's handler: the messaging requests of the open
// account, each holding the messaging state's lock; every name is passed
// on while no account is open.
pont::TraitantDeFamille traitant_de_messagerie(std::shared_ptr<PlaceDeLaMessagerie> place);

// The platform's foreground notices ("app.premierPlan", "app.arrierePlan";
// the other names of the family are passed on). A notice whose "etape" is
// not newer than the last one applied is answered and ignored. Otherwise
// the core's foreground flag and the timers' are set; coming to the
// foreground restarts the direct link, brings every queued send forward
// and runs the account's catch-up; leaving it cuts the link and writes a
// pending save at once. Answers {}.
pont::TraitantDeFamille traitant_du_premier_plan(std::shared_ptr<PlaceDeLaMessagerie> place);

// The messaging's share of the polled names: "messages.directOuvert"
// answers {"pret": bool}, whether the direct link is live (false before the
// messaging opened); the others are passed on.
pont::TraitantDeFamille traitant_des_annonces_de_messagerie(std::shared_ptr<PlaceDeLaMessagerie> place);

// Opens the account's messaging, starts the timers with the first account
// (once per core), and starts the account's catch-up.
void ouvrir_la_messagerie(std::shared_ptr<PlaceDeLaMessagerie> place, ContexteDuMaitre& contexte,
                          const compte::MessagerieDuCompte& compte);

// One collection pass of the mailbox (the host's polling loop): under the
// reception's collection permit, what waits at the relay is collected and
// applied, then the deferred effects, and "messages" is marked when
// something changed; while another pass collects, only what was already
// received is applied. On the master thread; nothing before the messaging
// opened and the account's first catch-up collected.
boost::asio::awaitable<void> relever_la_boite(PlaceDeLaMessagerie& place);

}  // namespace orvath::coeur::messagerie
