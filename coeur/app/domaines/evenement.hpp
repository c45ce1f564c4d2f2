#pragma once

// An agenda event of the planner, as it stands in "partage.json".

#include <expected>
#include <optional>
#include <string>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::domaines {

using donnees::OctetsUuid;

// Dates are seconds since 2001-01-01 UTC.
struct Evenement {
  OctetsUuid id{};
  OctetsUuid space{};
  std::string title;
  double start = 0;
  double end = 0;
  bool all_day = false;
  std::optional<std::string> location;
  std::optional<OctetsUuid> created_by;
  double updated = 0;

  friend bool operator==(const Evenement&, const Evenement&) = default;
};

// Reads one event as `lire_rappel` reads a reminder; required, in this
// order: id, space, title, start, end, allDay, updated.
std::expected<Evenement, donnees::ErreurJson> lire_evenement(donnees::Valeur valeur,
                                                             donnees::StrategieDate strategie);

// The event's object, keys in the order id, space, title, start, end,
// allDay, location, createdBy, updated; absent optional fields left out.
std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_evenement(
    donnees::StrategieDate strategie, const Evenement& evenement);

}  // namespace orvath::coeur::domaines
