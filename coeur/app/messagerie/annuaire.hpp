// The account directory (`Annuaire`): my signed device list and card, my
// contacts, my groups, the tokens and per-peer data, the removed and
// blocked lists. Its dialect text is what the host's vault keeps under
// "backup" and what own devices exchange; keys in the declared order,
// optional fields only when present, empty lists written as [], byte
// strings as padded Base64, dates as seconds since 2001:
//
//   {"v":1,"devices":{"list","classical","quantum"},"card":{...},
//    "contacts":[...],"blocked":[...],"selfToken"?,"groups":[...],
//    "groupToken"?,"peerDevices":[key,{...},...],"legacyUser"?,
//    "blockedPeople":[...],"peerTokens":[k,v,...],"peerPhotos":[...],
//    "peerThemes":[...],"deviceTags"?,"removedDevices":[...],
//    "deleted":false,"activity":[k,n,...],"stamps":{...},
//    "removedContacts":[k,n,...],"primaryDevice"?}
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "donnees/cles_publiques.hpp"
#include "donnees/contact.hpp"
#include "donnees/foundation_json/uuid.hpp"

namespace orvath::coeur::messagerie {

using Octets = std::vector<std::uint8_t>;
using ListeDeCles = donnees::ClesPubliques;
using Contact = donnees::Contact;
using PairesDOctets = std::vector<std::pair<Octets, Octets>>;

struct CarteDuCompte {
  std::string firstName;
  std::string lastName;
  std::optional<Octets> photo;
  std::optional<std::string> company;
  friend bool operator==(const CarteDuCompte&, const CarteDuCompte&) = default;
};

struct GroupeSigne {
  Octets state;  // the group document
  Octets signer;
  Octets classical;
  Octets quantum;
  friend bool operator==(const GroupeSigne&, const GroupeSigne&) = default;
};

struct EntreeDeGroupe {
  GroupeSigne signe;  // "signed"
  std::vector<Octets> invited;
  bool left = false;
  bool pending = false;
  std::optional<Octets> inviter;
  std::optional<std::vector<std::pair<std::string, double>>> memberSince;
  std::optional<std::vector<std::pair<std::string, double>>> invitedSince;
  friend bool operator==(const EntreeDeGroupe&, const EntreeDeGroupe&) = default;
};

struct Annuaire {
  std::int64_t v = 1;
  ListeDeCles devices;
  CarteDuCompte card;
  std::vector<Contact> contacts;
  std::vector<Octets> blocked;
  std::optional<Octets> selfToken;
  std::vector<EntreeDeGroupe> groups;
  std::optional<Octets> groupToken;
  std::vector<std::pair<Octets, ListeDeCles>> peerDevices;
  std::optional<donnees::OctetsUuid> legacyUser;
  std::vector<Octets> blockedPeople;
  PairesDOctets peerTokens;
  PairesDOctets peerPhotos;
  PairesDOctets peerThemes;
  std::optional<PairesDOctets> deviceTags;
  std::vector<Octets> removedDevices;
  bool deleted = false;
  std::vector<std::pair<Octets, std::int64_t>> activity;
  std::vector<std::pair<std::string, std::int64_t>> stamps;
  std::vector<std::pair<Octets, std::int64_t>> removedContacts;
  std::optional<Octets> primaryDevice;
  friend bool operator==(const Annuaire&, const Annuaire&) = default;
};

// The value of the first pair whose key equals `cle`, or nullptr.
const Octets* valeur_de_paire(const PairesDOctets& paires, std::span<const std::uint8_t> cle);
// Replaces the value of the first pair with an equal key, else appends.
void definir_paire(PairesDOctets& paires, Octets cle, Octets valeur);
// Removes every pair with an equal key.
void retirer_paire(PairesDOctets& paires, std::span<const std::uint8_t> cle);

// The directory's text. Fails only on a date that is not a finite number
// (a contact's "added", a group's "memberSince" or "invitedSince").
std::expected<std::string, donnees::ErreurJson> ecrire_annuaire(const Annuaire& annuaire);
// Reads a directory's text; the reader's error otherwise ("un objet
// attendu, une liste trouvé", "missing field `devices`", ...).
std::expected<Annuaire, donnees::ErreurJson> lire_enregistrement(std::span<const std::uint8_t> octets);

}  // namespace orvath::coeur::messagerie
