#pragma once

#include <cstdint>
#include <string>

namespace orvath::bureau {

// A moment told relative to today, in the local time zone: "14:05" today,
// "hier 14:05" yesterday, the weekday ("mardi") within the last six days,
// "12 mars" earlier this year, "12 mars 2025" before. A moment in a later
// day than today is told by its date like an earlier one.
std::string date_relative(std::int64_t secondes_unix);

// The same against a given "now" (tests).
std::string date_relative(std::int64_t secondes_unix, std::int64_t maintenant_unix);

}  // namespace orvath::bureau
