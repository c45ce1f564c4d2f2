#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "coeur/etat_du_maitre.hpp"

namespace orvath::coeur {

// The bound of the remembered answers: the sum, over the entries, of the
// lengths of their argument and answer texts.
inline constexpr std::size_t taille_maximale_des_reponses = 8388608;
// Shown messages older than this go at the next remembered answer.
inline constexpr std::chrono::seconds age_maximal_des_messages_montres{300};

// Whether an answer is the bridge's error object (its first 9 bytes).
bool est_reponse_d_erreur(std::string_view reponse) noexcept;

// Whether the answers of the request named `nom` are remembered.
bool est_lecture_retenue(std::string_view nom) noexcept;

// Every answer of a bridge request passes here after the request ran on the
// master thread. Ages the shown messages, then: an answer of a remembered
// read (not an error) replaces the earlier answer for the same name and
// arguments and goes to the back, pushing out the oldest while the bound is
// exceeded (never the one just added); an answer of "messages.fil" for one
// conversation comes back with that conversation's shown messages merged in
// by the bridge. A successful "messages.envoyer" drops the shown messages of
// its arguments; a successful request of any other name, except
// "messages.ecrire", forgets every remembered answer. Gives the answer to
// send back. Takes the master state for its whole duration.
std::string retenir_reponse(CelluleDuMaitre& cellule, std::string_view nom, std::string_view arguments,
                            std::string reponse, std::optional<Identifiant16> auteur);

// The conversation of a "messages.fil" request whose answer can be merged:
// nothing for unreadable arguments, a request for older messages ("avant"
// not null) or a missing or invalid "conversation".
std::optional<Identifiant16> conversation_du_fil(std::string_view arguments);

// Removes the conversation's shown messages whose send attempt is over,
// keeping the others in order.
void oublier_messages_montres(std::deque<MessageMontre>& messages, const Identifiant16& conversation);

// True when every shown message's send attempt is over (true when none).
bool messages_montres_tous_envoyes(CelluleDuMaitre& cellule);

// Appends a shown message.
void ajouter_message_montre(CelluleDuMaitre& cellule, MessageMontre message);

}  // namespace orvath::coeur
