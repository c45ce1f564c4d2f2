#pragma once

// The day label that heads a group of items of the same day (the thread's
// day separators, the coding-agent history): the day relative to today in
// the computer's local time.

#include <cstdint>
#include <functional>
#include <string>

namespace orvath::bureau {

// The local offset from UTC, in seconds, at a moment (seconds since
// 1970-01-01 00:00:00 UTC).
using DecalageLocal = std::function<std::int64_t(std::int64_t moment)>;

// "Aujourd'hui" for today or later, "Hier" for the day before, otherwise
// the weekday, the day of the month and the month in lower case, without
// the year ("lundi 3 mars"). Days are local dates under `decalage`.
std::string jour_relatif(std::int64_t moment, std::int64_t maintenant, const DecalageLocal& decalage);

// The same against the current time and the system's time zone.
std::string jour_relatif(std::int64_t moment);

}  // namespace orvath::bureau
