// A one-permit wake signal of the master thread: `notifier` leaves a permit
// and ends the wait of the timer that follows the signal, if one does; a
// permit left while nobody waits is kept (once, not counted) and ends the
// next wait at once. The messaging timers wait on two of them at a time
// (theirs and the open account's) with one timer of their own.
//
//   SignalDeReveil s;
//   s.notifier();            // from any master-thread code
//   if (!s.prendre()) { s.suivre(&minuteur); co_await minuteur.async_wait(...); s.suivre(nullptr); }
//
// Master thread only: no lock, and every use runs on the one sequential
// executor that also runs the waiting timer.
#pragma once

#include <utility>

#include <boost/asio/steady_timer.hpp>

namespace orvath::coeur::messagerie {

class SignalDeReveil {
 public:
  void notifier() {
    permis_ = true;
    if (attente_ != nullptr) attente_->cancel();
  }
  // Takes the permit: true when there was one.
  bool prendre() noexcept { return std::exchange(permis_, false); }
  bool en_attente() const noexcept { return permis_; }
  // The timer whose wait a notification ends (none: no wait).
  void suivre(boost::asio::steady_timer* minuteur) noexcept { attente_ = minuteur; }

 private:
  bool permis_ = false;
  boost::asio::steady_timer* attente_ = nullptr;
};

}  // namespace orvath::coeur::messagerie
