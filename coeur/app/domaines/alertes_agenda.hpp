#pragma once

// The alerts that the desktop is to raise in the coming time: one for each
// open reminder due later, one a quarter of an hour before each timed
// event.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "coeur/app/domaines/evenement.hpp"
#include "coeur/app/domaines/rappel.hpp"

namespace orvath::coeur::domaines {

struct AlerteAgenda {
  // "zerval-partage-r-" or "zerval-partage-e-" and the record's UUID text:
  // the same from one computation to the next.
  std::string identifiant;
  std::string titre;
  std::string texte;
  double heure = 0;  // Unix seconds

  friend bool operator==(const AlerteAgenda&, const AlerteAgenda&) = default;
};

inline constexpr std::size_t alertes_au_plus = 60;

// The alerts of the records, at most 60, in ascending order of time (a
// stable order: equal times keep reminders before events, each in store
// order). A reminder raises one when it is for nobody or for `moi`, is no
// shopping item, has a due date and is not done, at its due time, or at
// 09:00 local time of its due day when it has no time of day; an event
// that is not all-day raises one 900 seconds before its start. Only times
// strictly later than `maintenant` (Unix seconds) count. `decalage` is the
// local offset from UTC in seconds.
std::vector<AlerteAgenda> calculer_alertes_agenda(
    std::span<const std::pair<OctetsUuid, Rappel>> rappels,
    std::span<const std::pair<OctetsUuid, Evenement>> evenements,
    const std::optional<OctetsUuid>& moi, std::int64_t decalage, double maintenant);

}  // namespace orvath::coeur::domaines
