#pragma once

// The bridge's remembered answers and shown messages, both kept in the
// master state.
//
// Remembered answers: the last answers of eleven frequent reads, by request
// name and argument text, which the immediate path hands out again without
// running the request. Every answer of a request run on the master thread
// passes through `retenir_reponse`: a successful read is remembered, a
// successful request outside the reads (other than "messages.ecrire" and
// "messages.envoyer") forgets them all, and an error answer changes nothing.
//
// Shown messages: a message sent on the immediate path shows in its
// conversation's thread ("messages.fil") before the messaging engine has
// processed it, as an outgoing bubble, until its "messages.envoyer" answer
// arrives without error, until a thread answer of its conversation is
// remembered after its send attempt ended, or for 300 seconds at most.
//
// Each operation takes the master state for its whole duration (a state
// already taken is a fatal error) and runs on the master thread.

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "coeur/etat_du_maitre.hpp"

namespace orvath::coeur::pont {

// The size bound of the remembered answers: the sum of the lengths of their
// argument texts and answers.
inline constexpr std::size_t taille_des_reponses_retenues = 8'388'608;
// The age after which a shown message goes.
inline constexpr std::chrono::seconds age_des_messages_montres{300};

// Whether the answers of `nom` are remembered (the eleven reads).
bool est_lecture_retenue(std::string_view nom) noexcept;

// Keeps `reponse` as the answer of (nom, arguments) when the rules above
// say so, and gives the text to send back: the answer as it came, or for a
// thread read, the answer with the conversation's unsent shown messages
// added. `auteur` is the account's author identifier when the engine is
// open.
std::string retenir_reponse(CelluleDuMaitre& cellule, std::string_view nom, std::string_view arguments,
                            std::string reponse, std::optional<Identifiant16> auteur);

// The remembered answer of (nom, arguments), exact bytes, for the immediate
// path; a thread answer comes with its conversation's unsent shown messages.
std::optional<std::string> reponse_retenue(CelluleDuMaitre& cellule, std::string_view nom,
                                           std::string_view arguments);

// The conversation of a "messages.fil" argument text: its "conversation"
// member read as a UUID text. Nothing for unreadable arguments, a value
// that is not an object, a missing or invalid member, or a request for
// older messages (an "avant" member that is not null).
std::optional<Identifiant16> conversation_du_fil(std::string_view arguments);

// Removes the conversation's shown messages whose send attempt ended,
// keeping the order of the others.
void oublier_messages_montres(std::deque<MessageMontre>& messages, const Identifiant16& conversation);

// True when every shown message's send attempt ended (an empty list too).
bool messages_montres_tous_envoyes(CelluleDuMaitre& cellule);

void ajouter_message_montre(CelluleDuMaitre& cellule, MessageMontre message);

// The answer of "messages.fil" with the conversation's shown messages whose
// send attempt has not ended added at the end of its "bulles", in their
// order, each as the bubble {"id": the "montreId" of its request (null
// without one), "texte": its text, "moi": true, "etat": "envoi"}. The
// answer as it came when no such message exists; nothing when the answer is
// not a JSON object or its "bulles" is not a list.
std::optional<std::string> fusionner_messages_montres(std::string_view reponse, const Identifiant16& conversation,
                                                      const std::deque<MessageMontre>& messages);

// For "messages.envoyer" on the immediate path: shows the message of these
// arguments in its conversation (created now on the master state's
// monotonic clock). Nothing is shown when the arguments name no
// conversation.
void montrer_message(CelluleDuMaitre& cellule, std::string_view arguments);

// Ends the send attempt of the first shown message of these arguments whose
// attempt had not ended.
void marquer_message_envoye(CelluleDuMaitre& cellule, std::string_view arguments);

}  // namespace orvath::coeur::pont
