// The conversation kinds of account messages: new messages (stored and
// acknowledged) and the signals about earlier messages or about the sender.
#pragma once

#include "coeur/app/messagerie/etat_messagerie.hpp"
#include "coeur/app/messagerie/index_des_identites.hpp"
#include "coeur/app/messagerie/reception_de_compte.hpp"

namespace orvath::coeur::messagerie {

// What the reception fixed before handing over a message it accepted into a
// conversation.
struct ContexteDeConversation {
  const IndexDesIdentites* index = nullptr;
  Identifiant16 conversation{};
  Identifiant16 auteur{};
  bool de_moi = false;
  std::int64_t maintenant_ms = 0;
};

IssueDeReception appliquer_genre_de_conversation(EtatMessagerie& etat, const EnveloppeOuverte& enveloppe,
                                                 const ContexteDeConversation& contexte);

// The stored message of a content whose kind is a message body;
// `PasUnCorps` for the signal kinds, `CorpsIllisible` for a body that does
// not read. The message date is the creation date, never later than now
// plus 120 seconds.
struct PasUnCorps {};
struct CorpsIllisible {};
using CorpsDecrit = std::variant<PasUnCorps, CorpsIllisible, MessageStocke>;
CorpsDecrit decrire_corps(const protocole::MessageDeCompte& contenu, const Identifiant16& conversation,
                          const Identifiant16& auteur, const IndexDesIdentites& index, std::int64_t maintenant_ms);

}  // namespace orvath::coeur::messagerie
