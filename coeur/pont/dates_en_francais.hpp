#pragma once

// The shared French date texts of the core, and the reading of compact
// timestamps.
//
// Instants are Unix seconds as reals; `decalage` is the local offset from
// UTC in seconds, always given by the caller. Local seconds of an instant:
// the instant rounded down to a whole second, as a signed 64-bit value (NaN
// gives 0, values beyond the range give its nearest bound), plus the offset
// (saturated likewise). Days are local seconds divided by 86,400, rounded
// down; the calendar is the proleptic Gregorian one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvath::coeur::pont {

// "dimanche" to "samedi", for a day number (day 0, 1970-01-01, is a Thursday).
std::string_view jour_de_la_semaine(std::int64_t jour) noexcept;
// "janvier" to "décembre" for months 1 to 12.
std::string_view nom_du_mois(unsigned mois) noexcept;

// "{weekday} {day} {month}", all lower case, the day without a leading zero:
// "mardi 16 décembre".
std::string composantes_date(std::int64_t decalage, double instant);

// "{day} {month} {year}": "16 décembre 2025". Never fails.
std::string composantes_date_jour(std::int64_t decalage, double instant);

// The same text for whole local seconds given as an offset and an amount
// that may have a fraction (rounded down); the mail's long dates build on it.
inline std::string date_en_francais(std::int64_t secondes, double complement) {
  return composantes_date_jour(secondes, complement);
}

// The Unix seconds of a compact UTC timestamp YYYYMMDDhhmmss, between
// 10000101000000 and 99991231235959, whose month, day (Gregorian leap years),
// hour, minute and second are valid; nothing otherwise.
std::optional<std::int64_t> horodatage_compact(std::uint64_t valeur) noexcept;

}  // namespace orvath::coeur::pont
