#pragma once

// The stored room record: one message of a community room exactly as it
// travels through the relay, with its sealed content and its signature.
// Room files ("salon-{}.json") hold one list of them; the "channels" of a
// community's "etat.json" map each room key to such a list.
//
// The record takes the date strategy of its document (milliseconds since
// 1970 in every document that holds it).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::communautes {

using Octets = std::vector<std::uint8_t>;

struct MessageScelle {
  Octets id;
  Octets author;
  std::uint64_t order = 0;
  double date = 0;  // seconds since 2001-01-01 UTC
  std::string kind;
  std::optional<Octets> target;
  Octets content;
  Octets signature;
  std::optional<std::uint64_t> epoch;
  std::optional<bool> outsider;

  friend bool operator==(const MessageScelle&, const MessageScelle&) = default;
};

// One record from an object. Keys in any order, unknown keys ignored, the
// first of a repeated key kept; "target", "epoch" and "outsider" absent or
// null give none; unsigned fields read by the signed bit pattern. The first
// missing key of id, author, order, date, kind, content, signature fails
// with "missing field `{}`".
std::expected<MessageScelle, donnees::ErreurJson> lire_message_scelle(
    donnees::Valeur valeur, donnees::StrategieDate strategie);

// A list of records, in the list's order; the first failing item fails the
// whole list.
std::expected<std::vector<MessageScelle>, donnees::ErreurJson> lire_liste_messages_scelles(
    donnees::Valeur valeur, donnees::StrategieDate strategie);

// The record's object, keys in the order id, author, order, date, kind,
// target, content, signature, epoch, outsider (absent optional fields left
// out); unsigned fields as the signed integer of the same bit pattern. Fails
// only on a date that is not finite.
std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_message_scelle(
    donnees::StrategieDate strategie, const MessageScelle& message);

// The list of the records' objects, in order.
std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_liste_messages_scelles(
    donnees::StrategieDate strategie, std::span<const MessageScelle> messages);

}  // namespace orvath::coeur::communautes
