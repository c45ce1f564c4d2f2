// The send queue's entries and their file "envois.json" in the account's
// messaging folder: one dialect object written compactly, keys in a fixed
// order, never sorted.
//
//   {"entries": [entry, …], "fullSince": [device, date, device, date, …]}
//
// "fullSince" is written only when the executor holds the list. Entry keys,
// in this order: "id", "message" (only when present), "conversation",
// "content", "ownOnly", "silent", "reached", "dropped", "delivered",
// "attempts", "next", "created", "waitsOnFullMailbox" (only when present).
// Identifiers are upper-case UUID texts, byte strings and device
// identifiers standard Base64 texts, dates seconds since 2001-01-01 as
// reals, "attempts" the signed integer with the unsigned count's bits.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "donnees/foundation_json/erreur_json.hpp"
#include "protocole/canon.hpp"

namespace orvath::coeur::messagerie::file_d_envoi {

// One queued send.
struct EnvoiEnAttente {
  protocole::Octets contenu;                  // "content": the canonical `Envoi`
  std::vector<protocole::Octets> atteints;    // "reached": devices reached, in that order
  std::vector<protocole::Octets> abandonnes;  // "dropped": devices given up
  protocole::Identifiant16 id{};              // "id": random
  protocole::Identifiant16 conversation{};    // "conversation"
  std::uint64_t tentatives = 0;               // "attempts": completed attempts
  double prochain = 0;                        // "next": when it is next due
  double cree = 0;                            // "created"
  std::optional<protocole::Identifiant16> message;  // "message" it carries
  bool miens_seulement = false;                     // "ownOnly"
  bool silencieux = false;                          // "silent"
  bool remis = false;                               // "delivered": a peer device was reached
  std::optional<bool> attend_boite_pleine;          // "waitsOnFullMailbox": true or absent

  friend bool operator==(const EnvoiEnAttente&, const EnvoiEnAttente&) = default;
};

// The executor's "fullSince": (device, date since which its mailbox has
// been found full), in the order found.
using PleinesDepuis = std::vector<std::pair<protocole::Octets, double>>;

struct ContenuDeLaFile {
  std::vector<EnvoiEnAttente> entrees;
  std::optional<PleinesDepuis> pleines_depuis;
  friend bool operator==(const ContenuDeLaFile&, const ContenuDeLaFile&) = default;
};

// The file's bytes. Fails only on a date that is not a finite number
// ("next", "created" or a "fullSince" date): then nothing is produced.
std::expected<std::vector<std::uint8_t>, donnees::ErreurJson> encoder_file_d_envoi(
    std::span<const EnvoiEnAttente> entrees, const std::optional<PleinesDepuis>& pleines_depuis);

// Reads the file back. The keys the writer may leave out ("message",
// "waitsOnFullMailbox", "fullSince") may be missing; unknown keys are
// ignored, a repeated key keeps its first value; every other key is
// required and the first missing one is reported.
std::expected<ContenuDeLaFile, donnees::ErreurJson> lire_file_d_envoi(std::span<const std::uint8_t> octets);

}  // namespace orvath::coeur::messagerie::file_d_envoi
