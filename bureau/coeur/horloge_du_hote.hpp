#pragma once
// The host's monotonic time: what the request cache measures its spacing
// and its purge with, and what its refresh tasks sleep on. The system's one
// reads the steady clock and sleeps on a timer of the caller's executor;
// tests inject one whose sleep moves its own time forward, so that a wait
// of 0.4 s takes none and the instants it leaves are exact.
//
//   auto h = horloge_du_systeme();
//   const auto t = h->maintenant();
//   co_await h->dormir(std::chrono::milliseconds(400));

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <memory>

#include <boost/asio/awaitable.hpp>

namespace orvath::bureau {

class HorlogeDuHote {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  using Duree = std::chrono::steady_clock::duration;

  virtual ~HorlogeDuHote() = default;
  // Callable from any thread.
  virtual Instant maintenant() const = 0;
  // Suspends the calling task for `duree` (at once for zero or less); the
  // task resumes on its own executor.
  virtual boost::asio::awaitable<void> dormir(Duree duree) const = 0;
};

// The steady clock and the timers of the caller's executor; one for the
// process.
std::shared_ptr<const HorlogeDuHote> horloge_du_systeme();

}  // namespace orvath::bureau
