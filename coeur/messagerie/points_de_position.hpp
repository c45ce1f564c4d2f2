#pragma once
// Position points: each new position of the device goes to every live
// location message the user shares, is recorded in it and, subject to a
// throttle per message, is sent to the conversation's devices as a
// "position-point" content, ephemeral or lasting.
//
// The throttle sends at most one point every 30 seconds; within five
// minutes, a move smaller than the precision (25 m at least) is not sent.
// Points within 1 km and 10 minutes of the anchor (the last lasting point)
// leave as ephemeral envelopes, which the relay may throw away; any other
// point becomes the new anchor and leaves as a lasting one.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/messagerie/nouvel_envoi.hpp"
#include "protocole/canon.hpp"

namespace orvath::coeur::messagerie {

struct PointDePosition {
  double latitude = 0;   // degrees
  double longitude = 0;  // degrees
  double precision = 0;  // radius of uncertainty, metres
  double date = 0;       // seconds since 2001-01-01 00:00:00 UTC

  friend bool operator==(const PointDePosition&, const PointDePosition&) = default;
};

// The throttle state of one location message.
struct SuiviDePosition {
  std::optional<PointDePosition> dernier_point;
  // Seconds since 1970.
  std::optional<double> dernier_envoi;
  // The last point sent as a lasting envelope, and when.
  std::optional<PointDePosition> ancre;
  std::optional<double> date_ancre;

  friend bool operator==(const SuiviDePosition&, const SuiviDePosition&) = default;
};

enum class DecisionDePoint : std::uint8_t {
  Aucune = 0,
  Ephemere = 1,
  Durable = 2,
};

// Great-circle distance in metres (haversine on a 6,371 km sphere).
double distance_en_metres(const PointDePosition& a, const PointDePosition& b) noexcept;

// Decides whether `point` leaves for one message, and how; updates `suivi`
// when it leaves. `maintenant` is in seconds since 1970.
DecisionDePoint decider_point_de_position(SuiviDePosition& suivi, const PointDePosition& point,
                                          double maintenant) noexcept;

// The canonical record of four 8-byte integers: latitude and longitude in
// millionths of a degree (clamped to ±90 and ±180, 0 when not finite),
// precision in metres (clamped to 0 to 100,000, 100,000 when not finite),
// the date in milliseconds since 1970 (0 when not a number, saturated).
// Halves round away from zero.
protocole::Octets encoder_point_de_position(const PointDePosition& point);

// The payload of a "position-point" content: the canonical record of the
// location message's id and the encoded point.
protocole::Octets charge_de_point_de_position(const protocole::Identifiant16& message,
                                              const PointDePosition& point);

// The position-sharing service's state that the points use.
struct PartageDePosition {
  std::optional<PointDePosition> derniere_position;
  bool immobile = false;
  // The shared location messages, in ascending order of their ids.
  std::set<protocole::Identifiant16> partages;
  std::map<protocole::Identifiant16, SuiviDePosition> suivis;
};

// The location part of a stored message.
struct LocalisationDeMessage {
  // Seconds since 2001, when the sharing has an end.
  std::optional<double> fin;
  bool terminee = false;
};

struct MessageDePosition {
  protocole::Identifiant16 conversation{};
  std::optional<LocalisationDeMessage> localisation;
};

// One device a point goes to.
struct CibleDePoint {
  protocole::Octets identite;
  protocole::Octets appareil;
  bool silencieux = false;
};

// What the points need of the messaging state and engine.
struct MessageriePourPositions {
  protocole::Octets auteur;
  std::function<std::optional<MessageDePosition>(const protocole::Identifiant16&)> message;
  // Whether the message itself has reached the relay (it has a deposit date).
  std::function<bool(const protocole::Identifiant16&)> depose;
  // Records the point in the message: date, message id, point, author.
  std::function<void(double, const protocole::Identifiant16&, const PointDePosition&, protocole::VueOctets)>
      enregistrer_point;
  std::function<void()> planifier_sauvegarde;
  // True when the conversation's peer identity stops any sending (a group
  // the user has left, a blocked peer).
  std::function<bool(const protocole::Identifiant16&)> statut_d_identite;
  std::function<std::optional<protocole::Octets>(const protocole::Identifiant16&)> pair_de_conversation;
  std::function<std::vector<CibleDePoint>(const protocole::Identifiant16&)> destinataires;
  // The engine's send; its report is not used.
  std::function<boost::asio::awaitable<void>(EnvoiEnAttente, std::vector<CibleDePoint>, bool ephemere)> envoyer;
};

// Hands `point` to every live shared location message, one after another;
// `date` is now in seconds since 2001. True when at least one message
// received the point.
boost::asio::awaitable<bool> envoyer_points_de_position(PartageDePosition& partage,
                                                        const MessageriePourPositions& messagerie,
                                                        PointDePosition point, double date, bool immobile);

}  // namespace orvath::coeur::messagerie
