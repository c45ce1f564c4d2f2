#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvath::coeur {

// The whole seconds of a real time, rounded down, saturating at the bounds
// of a signed 64-bit value; 0 for a value that is not a number.
std::int64_t secondes_entieres(double secondes) noexcept;

// The Unix time of local midnight of the day holding `maintenant` (seconds
// since 1970), for a local offset from UTC of `decalage` seconds.
std::int64_t debut_du_jour_local(double maintenant, std::int64_t decalage) noexcept;

// The local weekday and time of day of an instant (seconds since 1970) at
// the offset `decalage`: the French weekday name ("dimanche" to "samedi")
// and the time as two-digit hour and minute ("09:05").
struct JourEtHeure {
  std::string_view jour;
  std::string heure;
};
JourEtHeure jour_et_heure(double instant, std::int64_t decalage);

// The French name of a weekday, 0 being Sunday.
std::string_view nom_du_jour(unsigned indice) noexcept;

}  // namespace orvath::coeur
