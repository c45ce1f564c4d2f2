// The account's catch-up: what brings an open account up to date when it
// becomes available (the core's start), when the direct link comes up,
// when the relay announces mail and when the application comes back to
// the foreground. Under the reception's operation lock (two catch-ups run
// one after the other), taking the messaging state's lock only for short
// stretches:
//   1. the mailbox is collected (pages of 500, batches of 50) without the
//      lock; meanwhile pushed envelopes apply only their own rank;
//   2. under the lock the collection ends with an application pass (the
//      state is saved before the ranks are recorded applied), envelopes
//      that failed are replayed, and "messages" is marked;
//   3. 60 ms later, under the lock, the prepared account messages are
//      taken out of the effect queue (a "groupe" or "groupe-invitation"
//      over 40,000 bytes stays), with those a previous send could not
//      deliver because the relay was out of reach, and the other effects
//      run (the lost-session answers among them);
//   4. without the lock the messages taken out are sent, all at once; one
//      that reached none of its devices because the relay could not be
//      reached is put back for the next catch-up (receivers ignore an id
//      they hold).
// Closing or replacing the account while it waits ends the catch-up at its
// next step. Never fails. Master thread only.
#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/app/messagerie/place_de_la_messagerie.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::size_t taille_maximale_de_groupe_en_rattrapage = 40000;
inline constexpr std::chrono::milliseconds pause_du_rattrapage{60};

// Takes the prepared account messages out of the effect queue (and the
// ones kept for a retry), leaving the other effects and the large group
// messages in their order; when one was taken out, saves the directory,
// recomputes the queue's recipients and plans a save. State locked.
std::vector<effet::Envoyer> extraire_messages_de_compte(ContexteMessagerie& compte);

// Sends the messages taken out, without the state lock; each one the relay
// could not take goes back to the account's retry list when the same
// account is still open.
boost::asio::awaitable<void> envoyer_messages_de_compte(std::shared_ptr<PlaceDeLaMessagerie> place,
                                                        std::shared_ptr<ContexteMessagerie> compte,
                                                        std::vector<effet::Envoyer> messages);

// The catch-up. `signaler` (may be empty) marks the change-feed topics.
boost::asio::awaitable<void> rattrapage_du_compte(std::shared_ptr<PlaceDeLaMessagerie> place,
                                                  std::function<void(std::string_view)> signaler);

}  // namespace orvath::coeur::messagerie
