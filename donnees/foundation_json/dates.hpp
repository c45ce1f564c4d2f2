#pragma once

// Dates in the dialect. In memory a date is always a 64-bit real: seconds
// since 2001-01-01 00:00:00 UTC (978307200 seconds after the Unix epoch),
// fractions held, possibly negative. The date strategy only decides how a
// document stores it; it is chosen by whoever starts reading or writing the
// document and inherited by everything nested in it.

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::donnees {

enum class StrategieDate : std::uint8_t {
  SecondesDepuis2001 = 0,       // a number: the date itself
  MillisecondesDepuis1970 = 1,  // a number: milliseconds since 1970-01-01
  SecondesDepuis1970 = 2,       // a number: seconds since 1970-01-01
  Iso8601 = 3,                  // a text YYYY-MM-DDTHH:MM:SSZ, whole seconds
};

// Seconds from 1970-01-01 to 2001-01-01.
inline constexpr double secondes_de_1970_a_2001 = 978307200.0;

// Reads a stored date. A number is taken as a real (integers rounded to
// the nearest double). Failures: "une date : un nombre attendu" (strategies
// 0 to 2 on another kind), "une date ISO 8601 : un texte attendu"
// (strategy 3 on another kind), "date ISO 8601 : {texte}" (a text that is
// not in the exact form).
std::expected<double, ErreurJson> lire_date(const Valeur& valeur, StrategieDate strategie);

// The value that stores a date: a `Reel` for strategies 0 to 2, a `Texte`
// for strategy 3 (the date rounded down to the second). A NaN or infinite
// date, or a product that overflows (strategy 1), fails with
// `NombreInvalide`, whatever the strategy.
std::expected<Valeur, ErreurJson> date_en_valeur(StrategieDate strategie, double date);

// Whole seconds since the Unix epoch of a text of exactly the form
// YYYY-MM-DDTHH:MM:SSZ (month 1-12, day 1-31 without regard to the month's
// length, hour below 24, minute below 60, second at most 60); nothing for
// any other text.
std::optional<std::int64_t> lire_date_iso(std::string_view texte);

// Days from 1970-01-01 to the given date of the proleptic Gregorian
// calendar (negative before 1970). Month 1 to 12.
std::int64_t jours_depuis_1970(std::int64_t annee, std::int64_t mois, std::int64_t jour);

}  // namespace orvath::donnees
