// The names and photos of every author the account knows (my contacts, the
// members of my groups, the people whose photo the account keeps, and me),
// resolved once for one request into a `TableDesAuteurs`.
#pragma once

#include <optional>
#include <string>

#include "coeur/app/messagerie/etat_messagerie.hpp"

namespace orvath::coeur::messagerie {

struct TableDesAuteurs {
  std::optional<Octets> ma_photo;
  TableParId<std::string> noms;
  TableParId<Octets> photos;
  Identifiant16 mon_auteur{};
};

// Contacts first (their display name), then the members of the groups that
// decode (the document's name, unless a contact already named them), then
// the names the user gave (they win, even empty); the directory's peer
// photos; my id and my card's photo. My own id gets no name.
TableDesAuteurs construire_table_des_auteurs(const EtatMessagerie& etat);

// My card's photo for my id (never the peer photos); another's photo.
std::optional<Octets> photo_de_l_auteur(const TableDesAuteurs& table, const Identifiant16& auteur);

}  // namespace orvath::coeur::messagerie
