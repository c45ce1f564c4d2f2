#pragma once

// The bridge's side of the remembered answers and shown messages that the
// master state keeps (coeur/reponses_retenues.hpp keeps them).
//
// A message sent on the immediate path shows in its conversation's thread
// ("messages.fil") as an outgoing bubble before the messaging engine has
// processed it. The bridge creates it, ends its send attempt, merges the
// unsent ones into thread answers, and looks remembered answers up for the
// immediate path. Everything runs on the master thread; each operation that
// takes the master state takes it for its whole duration.

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "coeur/etat_du_maitre.hpp"

namespace orvath::coeur::pont {

// The answer of "messages.fil" with the conversation's shown messages whose
// send attempt has not ended added at the end of its "bulles", in their
// order, each as the bubble {"id": the "montreId" of its request (null
// without one), "texte": its text, "moi": true, "etat": "envoi"}. The
// answer as it came when no such message exists; nothing when the answer is
// not a JSON object or its "bulles" is not a list. The master state's
// `fusionner_messages_montres`.
std::optional<std::string> fusionner_messages_montres(std::string_view reponse, const Identifiant16& conversation,
                                                      const std::deque<MessageMontre>& messages);

// For "messages.envoyer" on the immediate path: shows the message of these
// arguments in its conversation (created now on the master state's
// monotonic clock, its attempt not ended). Nothing is shown when the
// arguments name no conversation.
void montrer_message(CelluleDuMaitre& cellule, std::string_view arguments);

// Ends the send attempt of the first shown message of these arguments whose
// attempt had not ended.
void marquer_message_envoye(CelluleDuMaitre& cellule, std::string_view arguments);

// The remembered answer of (nom, arguments), compared byte for byte; a
// thread answer comes with its conversation's unsent shown messages.
std::optional<std::string> reponse_retenue(CelluleDuMaitre& cellule, std::string_view nom,
                                           std::string_view arguments);

}  // namespace orvath::coeur::pont
