#pragma once
// The conversation list's source over the opened core: its rows are the
// view registry's conversation entries ("la vue", vue_des_conversations.hpp),
// read under the registry's read lock; its actions are fire-and-forget
// requests of the messaging family ("messages.ouvrir", "messages.epingler",
// "messages.sourdine").
//
//   auto conversations = source_des_conversations_du_coeur(contexte);
//   for (const LigneDeConversation& l : conversations->liste()) ...

#include <memory>

#include "bureau/coeur/source_des_conversations.hpp"
#include "coeur/app/messagerie/vue_messagerie.hpp"

namespace orvath::bureau {

struct ContexteDuCoeur;

std::shared_ptr<SourceDesConversations> source_des_conversations_du_coeur(
    std::shared_ptr<const ContexteDuCoeur> contexte);

// One row of the list from the view's entry.
LigneDeConversation ligne_de_conversation(const coeur::messagerie::EntreeDeListe& entree);

}  // namespace orvath::bureau
