#pragma once

// "etat.json" of a community's folder: the device's local state of that
// community. The document is read and written with dates in milliseconds
// since 1970; every object-valued field keeps its entries in file order and
// is written back in that order.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "coeur/app/communautes/message_communaute.hpp"
#include "coeur/app/communautes/message_scelle.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::communautes {

// Display data of one person.
struct PersonneAffichee {
  std::string pseudo;
  std::optional<std::vector<std::uint8_t>> photo;

  friend bool operator==(const PersonneAffichee&, const PersonneAffichee&) = default;
};

template <typename T>
using ParCle = std::vector<std::pair<std::string, T>>;

struct EtatLocalDeCommunaute {
  ParCle<std::vector<MessageScelle>> channels;
  MessagesParCle privates;
  std::uint64_t private_cursor = 0;
  ParCle<std::uint64_t> cursors;
  ParCle<std::uint64_t> acknowledged;
  bool history_asked = false;
  bool history_received = false;
  ParCle<std::vector<std::uint8_t>> writes;
  std::optional<std::vector<std::uint8_t>> person;
  std::optional<ParCle<std::vector<std::uint8_t>>> persons;
  std::optional<ParCle<PersonneAffichee>> people;
  std::optional<ParCle<std::vector<std::uint64_t>>> gaps;

  friend bool operator==(const EtatLocalDeCommunaute&, const EtatLocalDeCommunaute&) = default;
};

// Parses the bytes of "etat.json". A parse error is returned as the text
// reader gives it; the document must be an object; keys in any order,
// unknown keys ignored, the first of a repeated key kept at every level;
// "person", "persons", "people" and "gaps" absent or null give none;
// unsigned values read by the signed bit pattern. The first missing key of
// channels, privates, privateCursor, cursors, acknowledged, historyAsked,
// historyReceived, writes fails with "missing field `{}`". The first
// failure at any depth fails the whole document.
std::expected<EtatLocalDeCommunaute, donnees::ErreurJson> lire_etat_local_communaute(
    std::span<const std::uint8_t> octets);

// The document's value, keys in the order channels, privates,
// privateCursor, cursors, acknowledged, historyAsked, historyReceived,
// writes, person, persons, people, gaps; the last four left out when none.
std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_etat_communaute(
    const EtatLocalDeCommunaute& etat);

}  // namespace orvath::coeur::communautes
