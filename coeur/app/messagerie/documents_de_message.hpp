// The documents the message sheets read about one message: who reacted
// with what ("messages.reactionsDetail") and the journey of one of my
// messages ("messages.details").
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "coeur/app/messagerie/contexte_messagerie.hpp"
#include "coeur/app/messagerie/erreur_messagerie.hpp"

namespace orvath::coeur::messagerie {

// A person's name in the reaction lists: "Vous", the contact's name when
// known and not empty, else "Quelqu'un".
std::string nom_de_la_personne(const EtatMessagerie& etat, const Identifiant16& auteur);

// [{"personne": UUID, "nom", "emoji", "moi"}, ...]: my reaction first, then
// by the reaction's rank, then by name (bytes), stable over the persons'
// ids. "Introuvable." for an unknown message.
std::expected<std::string, ErreurMessagerie> document_du_detail_des_reactions(const ContexteMessagerie& contexte,
                                                                             const Identifiant16& message);

// {"texte", "etat" ("Envoi en cours", "Déposé au relais", "Reçu", "Lu",
// "Non distribué"), "ecrit", "depose" (when it reached the relay),
// "modifie" (when edited), "destinataires": [{"nom", "recu"?, "lu"?}]},
// times in local time ("18:42:07", with "05/03/2024 " before it on another
// day). "Introuvable." unless the message is mine.
std::expected<std::string, ErreurMessagerie> document_des_details(const ContexteMessagerie& contexte,
                                                                 const Identifiant16& message, std::int64_t decalage);

}  // namespace orvath::coeur::messagerie
