#pragma once
// The composer's duration text ("45 s", "1 min 30 s", "2 h 5 min").

#include <cstdint>
#include <string>

namespace orvath::bureau {

// Under 60: the seconds and " s"; under 3600: the minutes and " min",
// followed by " " + seconds + " s" unless a whole number of minutes; from
// 3600 on: the hours and " h", followed by " " + minutes + " min" unless a
// whole number of hours (leftover seconds dropped: 3630 gives "1 h 0 min").
std::string texte_de_duree(std::uint64_t secondes);

}  // namespace orvath::bureau
