#pragma once

// The stored private chat message: one object of the dialect per message,
// as "messages.json" keeps it under its "messages" flat dictionary and as
// the message history keeps it. The record holds its own copies of every
// text and byte string; no field is checked against another (the key under
// which a message is stored, its descriptors and its links are the
// caller's business).
//
// Reading walks the object's entries (the object reader has already kept
// only the first of a repeated key), reads each known key by its form,
// ignores unknown keys, then checks the required fields in declaration
// order ("missing field `{}`"). The first error ends the whole read and no
// partial record is returned. Dates are read and written with the reader's
// and writer's date strategy: these stores use milliseconds since 1970.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coeur/app/communautes/mention_communaute.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::messagerie {

using Octets = std::vector<std::uint8_t>;

// The reference to an attachment kept at the relay ("file").
struct ReferenceDePiece {
  std::string id;
  std::int64_t parts = 0;
  std::int64_t size = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::optional<Octets> key;
  std::optional<Octets> token;
  std::optional<Octets> digest;
  friend bool operator==(const ReferenceDePiece&, const ReferenceDePiece&) = default;
};

struct DescriptionVideo {
  double duration = 0;
  friend bool operator==(const DescriptionVideo&, const DescriptionVideo&) = default;
};

struct DescriptionDocument {
  std::string name;
  std::string type;
  friend bool operator==(const DescriptionDocument&, const DescriptionDocument&) = default;
};

struct DescriptionAudio {
  double duration = 0;
  Octets waveform;
  friend bool operator==(const DescriptionAudio&, const DescriptionAudio&) = default;
};

struct DescriptionGif {
  std::string id;
  std::string gif;
  std::string preview;
  std::int64_t width = 0;
  std::int64_t height = 0;
  friend bool operator==(const DescriptionGif&, const DescriptionGif&) = default;
};

// The link preview ("link").
struct ApercuLienStocke {
  std::string url;
  std::string title;
  std::string summary;
  std::string site;
  std::optional<Octets> image;
  friend bool operator==(const ApercuLienStocke&, const ApercuLienStocke&) = default;
};

// A photo or video shown for a limited time ("ephemeral").
struct MediaEphemere {
  bool video = false;
  std::int64_t seconds = 0;
  std::optional<double> opened;
  std::optional<bool> expired;
  std::optional<double> captured;
  std::optional<std::vector<std::string>> pending;
  friend bool operator==(const MediaEphemere&, const MediaEphemere&) = default;
};

// The mention form is the one community messages use.
using Mention = communautes::MentionCommunaute;
using CibleDeMention = communautes::CibleDeMention;

// How a call ended, in declaration order.
enum class IssueAppel : std::uint8_t {
  Termine,
  Manque,
  Refuse,
  SansReponse,
  Occupe,
  Annule,
  Ailleurs,
  Echec,
};

// The name of an outcome: "termine", "manque", "refuse", "sans-reponse",
// "occupe", "annule", "ailleurs", "echec".
std::string_view nom_d_issue_appel(IssueAppel issue) noexcept;
// The outcome a name designates (bytes compared); another name fails with
// "unknown variant `{nom}`, expected one of `termine`, ...".
std::expected<IssueAppel, donnees::ErreurJson> lire_issue_appel(std::string_view nom);

// The summary of a call ("call").
struct AppelStocke {
  bool video = false;
  bool outgoing = false;
  IssueAppel outcome = IssueAppel::Termine;
  std::optional<double> duration;
  std::optional<bool> group;
  friend bool operator==(const AppelStocke&, const AppelStocke&) = default;
};

struct PointPosition {
  double latitude = 0;
  double longitude = 0;
  double accuracy = 0;
  double date = 0;
  friend bool operator==(const PointPosition&, const PointPosition&) = default;
};

// A shared position ("location"); every field optional.
struct PartagePosition {
  std::optional<double> until;
  std::optional<double> ended;
  std::optional<PointPosition> point;
  friend bool operator==(const PartagePosition&, const PartagePosition&) = default;
};

// The message, fields in declaration order (the order of writing). Dates
// are seconds since 2001-01-01 00:00:00 UTC.
struct MessageStocke {
  donnees::OctetsUuid id{};
  donnees::OctetsUuid conversation{};
  donnees::OctetsUuid author{};
  std::string text;
  std::optional<Octets> photo;
  std::optional<ReferenceDePiece> file;
  double sent_at = 0;
  std::optional<double> edited;
  bool deleted = false;
  std::optional<donnees::OctetsUuid> reply_to;
  std::optional<donnees::OctetsUuid> album;
  std::optional<ApercuLienStocke> link;
  std::optional<MediaEphemere> ephemeral;
  std::optional<DescriptionVideo> video;
  std::optional<DescriptionDocument> document;
  std::optional<DescriptionAudio> audio;
  std::optional<DescriptionGif> gif;
  std::optional<std::vector<Mention>> mentions;
  std::optional<AppelStocke> call;
  std::optional<PartagePosition> location;
  std::optional<bool> animated;
  friend bool operator==(const MessageStocke&, const MessageStocke&) = default;
};

// Reads one message from the object reader built over its object (the
// reader carries the date strategy, passed on to every nested record).
std::expected<MessageStocke, donnees::ErreurJson> lire_message_stocke(
    donnees::AccesObjet& acces);
// The same from a value, which must be an object ("un objet attendu, {}
// trouvé").
std::expected<MessageStocke, donnees::ErreurJson> lire_message_stocke(
    donnees::Valeur valeur, donnees::StrategieDate strategie);

// The message's object: keys in declaration order, optional fields only
// when present, identifiers in upper case, bytes in padded Base64, the
// outcome as its name. A date or real that is not finite fails the write
// with the writer's invalid-number error.
std::expected<donnees::Valeur, donnees::ErreurJson> message_stocke_en_valeur(
    const MessageStocke& message, donnees::StrategieDate strategie);

}  // namespace orvath::coeur::messagerie
