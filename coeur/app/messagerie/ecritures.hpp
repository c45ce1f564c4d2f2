// Who is typing where: the messaging state keeps, per conversation, the
// monotonic instant of each person's last typing signal; a signal counts
// for 4.5 seconds. Expiry is lazy: the questions below drop what expired.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "coeur/app/messagerie/etat_messagerie.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::chrono::milliseconds delai_d_ecriture{4500};

// The persons still typing in the conversation, in byte order; creates the
// conversation's (empty) entry and drops its expired signals.
std::vector<Identifiant16> personnes_qui_ecrivent(EtatMessagerie& etat, const Identifiant16& conversation,
                                                  std::chrono::steady_clock::time_point maintenant);

// Conversation (upper-case UUID text) to its persons typing, for the
// conversations where somebody types; prunes every conversation.
std::map<std::string, std::vector<Identifiant16>> conversations_ou_l_on_ecrit(
    EtatMessagerie& etat, std::chrono::steady_clock::time_point maintenant);

}  // namespace orvath::coeur::messagerie
