#pragma once

// The readable community message: a message already opened, with its text,
// media, mentions and reactions. Private conversations ("prives.json" and
// the "privates" of a community's "etat.json") keep lists of them grouped by
// conversation key. Dates follow the strategy of the enclosing document.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "coeur/app/communautes/media_communaute.hpp"
#include "coeur/app/communautes/mention_communaute.hpp"
#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::communautes {

// A reaction: the reacting member's identifier and the emoji.
using Reaction = std::pair<std::vector<std::uint8_t>, std::string>;

struct MessageCommunaute {
  std::vector<std::uint8_t> id;
  std::vector<std::uint8_t> author;
  std::int64_t order = 0;
  double date = 0;  // seconds since 2001-01-01 UTC
  std::string text;
  std::optional<std::vector<std::uint8_t>> quoted;
  std::optional<double> edited;
  bool deleted = false;
  std::optional<MediaCommunaute> media;
  std::optional<std::vector<MentionCommunaute>> mentions;
  // Written as a flat list [member 1 (Base64), emoji 1, member 2, ...].
  std::optional<std::vector<Reaction>> reactions;
  std::optional<bool> stale;
  std::optional<std::string> system;
  std::optional<std::vector<std::uint8_t>> via;
  // A free value, kept and written back unchanged.
  std::optional<donnees::Valeur> integration;

  friend bool operator==(const MessageCommunaute&, const MessageCommunaute&) = default;
};

// Messages grouped by a text key, in file order.
using MessagesParCle = std::vector<std::pair<std::string, std::vector<MessageCommunaute>>>;

// One message. Required, and reported missing in this order: id, author,
// order, date, text, deleted; every other key absent or null reads as none.
std::expected<MessageCommunaute, donnees::ErreurJson> lire_message_communaute(
    donnees::Valeur valeur, donnees::StrategieDate strategie);

// An object whose values are lists of messages (else "un objet attendu, …
// trouvé"): the (key, messages) pairs in file order, a repeated key keeping
// its first entry; the first failing message fails the whole reading.
std::expected<MessagesParCle, donnees::ErreurJson> lire_messages_communaute(
    donnees::Valeur valeur, donnees::StrategieDate strategie);

// The message's object, keys in the order id, author, order, date, text,
// quoted, edited, deleted, media, mentions, reactions, stale, system, via,
// integration, absent optional fields left out. Fails on a date that is not
// finite.
std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_message_communaute(
    donnees::StrategieDate strategie, const MessageCommunaute& message);

// The groups as one object {key: [messages]} in their order.
std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_messages_par_cle(
    donnees::StrategieDate strategie, const MessagesParCle& groupes);

}  // namespace orvath::coeur::communautes
