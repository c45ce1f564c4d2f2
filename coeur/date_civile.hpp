#pragma once

#include <cstdint>

namespace orvath::coeur {

// A date of the proleptic Gregorian calendar.
struct DateCivile {
  std::int64_t annee = 1970;
  unsigned mois = 1;  // 1 to 12
  unsigned jour = 1;  // 1 to 31
  friend bool operator==(const DateCivile&, const DateCivile&) = default;
};

// The calendar date of day number `jour`, day 0 being 1970-01-01; any day
// number of the 64-bit range whose shift by 719,468 does not overflow.
DateCivile date_civile(std::int64_t jour) noexcept;

}  // namespace orvath::coeur
