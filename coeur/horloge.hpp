#pragma once

#include <cstdint>

namespace orvath::coeur {

// The host's time service, shared by reference by the master state and the
// change feed's subscriber; safe to call from any thread. The core host
// implements it; scheduling of local notifications joins it with the
// reminders.
class Horloge {
 public:
  virtual ~Horloge() = default;
  // The local offset from UTC in seconds, as the local time zone gives it now.
  virtual std::int64_t decalage_horaire() const = 0;
};

}  // namespace orvath::coeur
