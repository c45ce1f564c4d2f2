// Wall-clock time as the protocol counts it: whole milliseconds since the
// Unix epoch, and the shared date of state records, seconds since
// 2001-01-01 00:00:00 UTC as a 64-bit real.
//
// Protocol operations take the time as an argument, so that callers (and
// tests) decide which clock they read; `millisecondes_unix` is the system's.
#pragma once

#include <cstdint>

namespace orvath::protocole {

// Seconds between the Unix epoch and 2001-01-01 00:00:00 UTC.
inline constexpr double ecart_2001 = 978307200.0;

// The system wall clock in whole milliseconds since the Unix epoch
// (seconds x 1000 + nanoseconds / 1000000, truncated); a clock set before
// the epoch counts as 0.
std::int64_t millisecondes_unix() noexcept;

// Milliseconds since the Unix epoch as seconds since 2001-01-01, with
// millisecond resolution.
constexpr double secondes_depuis_2001(std::int64_t millisecondes) noexcept {
  return static_cast<double>(millisecondes) / 1000.0 - ecart_2001;
}

}  // namespace orvath::protocole
