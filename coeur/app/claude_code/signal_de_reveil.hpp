#pragma once

// A wake-up signal between tasks of one single-threaded runtime (the
// master thread): `lever` wakes the task that waits; raised while nobody
// waits, it makes the next wait return at once. One waiter at a time. Not
// for use across threads.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <memory>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>

namespace orvath::coeur::claude_code {

class SignalDeReveil {
 public:
  void lever();

  // Waits until the signal is raised or `delai` has passed; consumes the
  // signal. Gives whether the signal was raised.
  boost::asio::awaitable<bool> attendre(std::chrono::steady_clock::duration delai);

  bool leve() const noexcept { return etat_->leve; }

 private:
  struct Etat {
    bool leve = false;
    boost::asio::steady_timer* minuterie = nullptr;
  };
  std::shared_ptr<Etat> etat_ = std::make_shared<Etat>();
};

}  // namespace orvath::coeur::claude_code
