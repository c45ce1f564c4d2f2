// Identity digests, author ids and conversation ids, and the identity
// index: a snapshot of the state's people and groups in hash maps, built
// once per operation so that its many lookups stay cheap; nothing keeps it
// up to date.
//
// Derivations are labelled hashes: the first 16 bytes of SHA-256 over the
// canonical encoding of (label text, input bytes), with the labels
// "zerval1-auteur" and "zerval1-conversation". Contacts that came from an
// older account keep the ids the directory records for them.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "coeur/app/messagerie/etat_messagerie.hpp"

namespace orvath::coeur::messagerie {

struct HachageOctets {
  std::size_t operator()(const Octets& o) const noexcept {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(o.data()), o.size()));
  }
};

// SHA-256 of an identity key.
Octets empreinte_identite(protocole::VueOctets cle);
Identifiant16 hachage_etiquete_16(std::string_view libelle, protocole::VueOctets valeur);

struct IndexDesIdentites {
  struct ContactIndexe {
    std::optional<Identifiant16> conversation_ancienne;
    std::optional<Identifiant16> auteur_ancien;
  };
  struct GroupeIndexe {
    std::optional<std::set<Octets>> membres;  // digests; none when undecodable
    bool en_attente = false;
  };

  Octets mon_empreinte;
  Identifiant16 mon_auteur{};
  std::unordered_map<Octets, ContactIndexe, HachageOctets> contacts;
  std::unordered_map<Octets, GroupeIndexe, HachageOctets> groupes;  // by id (empty: undecodable)
  std::unordered_set<Octets, HachageOctets> bloques;
  std::unordered_set<Octets, HachageOctets> exclus;
  std::unordered_set<Octets, HachageOctets> en_attente;

  bool est_contact(protocole::VueOctets empreinte) const;
  const GroupeIndexe* groupe(protocole::VueOctets identifiant) const;
  bool est_en_attente(protocole::VueOctets empreinte) const;
  // Blocked or excluded.
  bool est_bloque(protocole::VueOctets empreinte) const;
};

IndexDesIdentites index_des_identites(const EtatMessagerie& etat);

Identifiant16 identifiant_auteur(const IndexDesIdentites& index, protocole::VueOctets cle);
Identifiant16 identifiant_conversation(const IndexDesIdentites& index, protocole::VueOctets pair);

// The first contact whose identity digest is `empreinte` (32 bytes; any
// other length finds nothing).
const Contact* trouver_contact(const std::vector<Contact>& contacts, protocole::VueOctets empreinte);
Contact* trouver_contact(std::vector<Contact>& contacts, protocole::VueOctets empreinte);
const MembreDeGroupe* trouver_membre(const std::vector<MembreDeGroupe>& membres, protocole::VueOctets empreinte);

// The names table's text under the contact's author id (even empty), else
// its nickname when not empty, else its name when not empty, else "Sans nom".
std::string nom_du_contact(const EtatMessagerie& etat, const IndexDesIdentites& index, const Contact& contact);
// The same for a contact whose author id is already known.
std::string nom_du_contact(const EtatMessagerie& etat, const Contact& contact, const Identifiant16& auteur);

// The conversation's peer: the 16-byte id of the group that has it, else
// the 32-byte digest of the contact whose conversation it is; groups first.
std::optional<Octets> pair_de_conversation(const EtatMessagerie& etat, const Identifiant16& conversation);

// The person key (32 bytes) of an author id: mine, a contact's, a group
// member's; none for nobody known.
std::optional<Octets> personne_de_l_auteur(const EtatMessagerie& etat, const Identifiant16& auteur);

}  // namespace orvath::coeur::messagerie
