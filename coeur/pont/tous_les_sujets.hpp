#pragma once

// The reload of the local data after a restore or a replacement of the
// storage key: the services built from the old data are dropped, the
// settings file is written again under the new key, and every topic of the
// change feed is marked at once, so that every screen reads its documents
// again.

#include <span>
#include <string_view>

#include "coeur/fil/contexte_du_maitre.hpp"

namespace orvath::coeur {
class Reglages;
}

namespace orvath::coeur::pont {

// Every topic of the change feed, in the order in which the reload marks
// them (from "compte" to "veyla.propositions").
std::span<const std::string_view> catalogue_des_sujets() noexcept;

// On the master thread, the master state not taken: clears
// `sources_inscrites`, drops the position sharing, the moderation, the
// personal state and the desktop services, takes the communities out and
// puts the resynchronisation record back to its initial value; then saves
// `reglages` when given (answering whether it was written) and marks every
// topic of the catalogue in order.
bool signaler_tous_les_sujets(ContexteDuMaitre& contexte, Reglages* reglages);

}  // namespace orvath::coeur::pont
