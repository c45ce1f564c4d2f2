// The contact list that the screens show ("contacts.liste"), the
// confirmation lines with which two people check each other's identity, and
// the index of the account's shared spaces by their members.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "coeur/app/messagerie/etat_messagerie.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur::messagerie {

struct EntreeContact {
  Octets numero;  // fingerprint of the contact's identity blob
  std::string nom;
  std::optional<std::string> son_nom;
  bool verifie = false;
  bool bloque = false;
  std::optional<std::vector<std::string>> code;
  std::optional<std::string> code_ajout;
  bool code_en_attente = false;
  bool confirme_ajout = false;
  bool confirme_securite = false;
  Identifiant16 conversation{};
  Identifiant16 personne{};
  std::optional<Identifiant16> espace;
  std::optional<std::string> entreprise;
  double ajoute = 0;
  std::int64_t appareils = 0;
  bool a_confirmer = false;
};

struct EntreeEspace {
  Identifiant16 groupe{};
  std::vector<Identifiant16> auteurs;  // the account's own first
  std::optional<Identifiant16> autre;  // the only other member, when one
};

// "securite:" + the 60 digits of the two identities' safety code, or
// "ajout:" + the contact's `checkCode`; absent when the contact cannot be
// found again by fingerprint, or has no `checkCode`.
std::optional<std::string> securite_d_invitation(const EtatMessagerie& etat, bool securite,
                                                 const donnees::Contact& contact);

// One entry per stored contact, sorted by lower-cased display name (UTF-8
// bytes, stable).
std::vector<EntreeContact> liste_des_contacts(const EtatMessagerie& etat);

// One entry per stored group with clear flags, a decodable document marked
// as a space and a 16-byte identifier, in the order of the groups.
std::vector<EntreeEspace> index_des_espaces(const EtatMessagerie& etat);

// The answer's object, members in the order of the list ("aConfirmer" only
// when true; optional members only when present; bytes as Base64 texts).
donnees::ValeurRequete valeur_de_l_entree(const EntreeContact& entree);

}  // namespace orvath::coeur::messagerie
