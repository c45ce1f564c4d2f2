// The monotonic time of the messaging timers and the arming of their
// sleep. The system's clock reads the steady clock and arms the timer for
// the deadline; tests inject one whose time moves only when they move it,
// so that a table of ticks over minutes runs in no time and the deadlines
// each sleep asked for can be read back exactly.
//
//   auto h = horloge_monotone_du_systeme();
//   h->armer(minuteur, h->maintenant() + 200ms);
//   co_await minuteur.async_wait(...);   // ends at the deadline, or when cancelled
//   h->desarmer(minuteur);
#pragma once

#include <chrono>
#include <memory>

#include <boost/asio/steady_timer.hpp>

namespace orvath::coeur::messagerie {

class HorlogeDesMinuteries {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  virtual ~HorlogeDesMinuteries() = default;
  virtual Instant maintenant() const = 0;
  // Makes `minuteur` (a timer of the caller's executor) end at `echeance`
  // on this clock; a deadline already passed ends its next wait at once.
  virtual void armer(boost::asio::steady_timer& minuteur, Instant echeance) = 0;
  // Forgets `minuteur` before it goes away.
  virtual void desarmer(boost::asio::steady_timer& minuteur) = 0;
};

// The steady clock; one for the process.
std::shared_ptr<HorlogeDesMinuteries> horloge_monotone_du_systeme();

}  // namespace orvath::coeur::messagerie
