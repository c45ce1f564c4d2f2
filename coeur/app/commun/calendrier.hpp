#pragma once

// The planner's local calendar: French phrases for a day and a time, the
// addition of months in local time, and the civil date arithmetic under
// them.
//
// Times are Unix seconds as reals. The local offset is the local time's
// offset from UTC in seconds (positive east of Greenwich), always given by
// the caller: nothing here reads the machine's time zone. Local seconds of
// a time: the time rounded down to a whole second, converted to a signed
// 64-bit integer (NaN gives 0, values beyond the range give its nearest
// bound), plus the offset. Local day: local seconds divided by 86400,
// rounded down; day 0 is 1970-01-01, a Thursday. Calendar dates are
// proleptic Gregorian.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvath::coeur::commun {

inline constexpr std::int64_t secondes_par_jour = 86400;

// A date of the proleptic Gregorian calendar.
struct DateCivile {
  std::int64_t annee;
  unsigned mois;  // 1 to 12
  unsigned jour;  // 1 to 31

  friend bool operator==(const DateCivile&, const DateCivile&) = default;
};

// The time rounded down to whole seconds, saturated to the signed 64-bit
// range (NaN gives 0), plus the offset (saturated as well).
std::int64_t secondes_locales(double instant, std::int64_t decalage) noexcept;
// Local day number and second of the day (0 to 86399) of a time.
std::int64_t jour_local(double instant, std::int64_t decalage) noexcept;
std::int64_t seconde_du_jour(double instant, std::int64_t decalage) noexcept;

// The civil date of a day number (days since 1970-01-01).
DateCivile date_civile(std::int64_t jour) noexcept;
// 28 to 31; February has 29 days in years divisible by 4 and not by 100,
// or divisible by 400.
unsigned jours_du_mois(std::int64_t annee, unsigned mois) noexcept;

// "dimanche" to "samedi" for a day number ((jour + 4) modulo 7).
std::string_view nom_du_jour(std::int64_t jour) noexcept;
// "janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août",
// "sept.", "oct.", "nov.", "déc." for months 1 to 12.
std::string_view mois_abrege(unsigned mois) noexcept;

// "{jour} {mois abrégé}" of the local date: "5 mars".
std::string date_jour_mois(std::int64_t decalage, double date);

// The day of `date` relative to `maintenant`, d being the difference of
// their local days: "Aujourd'hui" (0), "Demain" (1), the capitalised
// weekday ("Mardi") for 2 to 6 and for every past day, the weekday with
// `date_jour_mois` ("Lundi 12 mars") from 7 on.
std::string jour_relatif(std::int64_t decalage, double date, double maintenant);

// The local time of day: "14 h" on the hour, else "9 h 05".
std::string heure_du_jour(std::int64_t decalage, double date);

// `date` moved by `mois` months in local time: same time of day (fraction
// of a second kept), the day of the month kept but at most the length of
// the new month (31 January + 1 month gives the last day of February).
double ajouter_des_mois(std::int64_t decalage, std::int64_t mois, double date);

// The label of an agenda entry's time: "aujourd'hui" or "demain" for the
// local day of `debut` relative to `maintenant`, otherwise (two days or
// more ahead, and every past day) "samedi 14 mars"; followed, unless
// `journee`, by a space and the local time "HH:MM".
std::string libelle_quand(bool journee, std::int64_t decalage, double debut, double maintenant);

// The local time "HH:MM" with two digits each.
std::string heure_minutes(std::int64_t decalage, double instant);

}  // namespace orvath::coeur::commun
