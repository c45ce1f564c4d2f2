#pragma once

// A reminder of the planner, or an item of a space's shopping list (its
// list is "courses"), as it stands in "partage.json".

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
struct Rappel {
  OctetsUuid id{};
  OctetsUuid space{};
  std::string title;
  std::optional<double> due;
  bool has_time = false;  // when false only the due day counts
  bool important = false;
  bool done = false;  // for a shopping item: taken
  std::optional<double> done_at;
  std::optional<OctetsUuid> done_by;
  std::optional<OctetsUuid> created_by;
  std::optional<OctetsUuid> assignee;
  double updated = 0;
  std::optional<std::string> list;  // "courses" for a shopping item

  friend bool operator==(const Rappel&, const Rappel&) = default;
};

// The list of the shopping items.
inline constexpr std::string_view liste_des_courses = "courses";

// Reads one reminder: keys in any order, unknown keys skipped, the first of
// a repeated key kept, optional keys absent or null give none. The first
// missing key of id, space, title, hasTime, important, done, updated fails
// with "missing field `{}`".
std::expected<Rappel, donnees::ErreurJson> lire_rappel(donnees::Valeur valeur,
                                                       donnees::StrategieDate strategie);

// The reminder's object with the dates by `strategie`, keys in the order
// id, space, title, due, hasTime, important, done, doneAt, doneBy,
// createdBy, assignee, updated, list; absent optional fields left out.
// Fails only on a date that is not finite.
std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_rappel(donnees::StrategieDate strategie,
                                                                  const Rappel& rappel);

}  // namespace orvath::coeur::domaines
