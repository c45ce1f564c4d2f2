#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <cstdint>
#include <memory>
#include <mutex>

#include "coeur/fil/executeur_sequentiel.hpp"

namespace orvath::coeur::fil {

// The meeting point between one waiting coroutine and any number of threads
// that change a condition it waits for. The condition lives with the owner
// and is read and changed under `verrou()`.
//
// The waiter parks on a timer of its own executor; a waker, holding the lock,
// posts the timer's cancellation to that executor. Because the timer belongs
// to the waiter's runtime, dropping that runtime drops the waiting coroutine
// with it, and a waker never posts to a runtime whose waiter is gone: the
// waiter unregisters under the lock before its runtime can go away.
//
// The waiter's executor must be sequential (a strand, or a runtime run by
// one thread; see executeur_sequentiel.hpp): between registering under the
// lock and parking on the timer, the waiter holds no lock, and only the
// executor keeps the posted cancellation from running in that gap (where it
// would find nothing to cancel and the waiter would park for ever). Checked
// in debug and sanitizer builds.
//
// Note for every coroutine of the core, two faults of g++ 12:
// - a `co_await` written inside an `if` condition traps when the coroutine
//   resumes: await into a variable first, then test the variable;
// - a temporary of a class with a non-trivial copy (a lambda capturing a
//   string or a struct, a string) made in the same full-expression as a
//   `co_await` is copied bitwise across the suspension: build the operation
//   into a named variable, then `co_await std::move(operation)`.
class PointDeReveil : public std::enable_shared_from_this<PointDeReveil> {
 public:
  std::mutex& verrou() noexcept { return verrou_; }

  // Call with `verrou()` held after changing the condition.
  void reveiller_sous_verrou() {
    // One wake per registration is enough; a wake posted for an earlier
    // registration (whose waiter has been resumed or dropped) does nothing.
    if (minuterie_ == nullptr || poste_pour_ == generation_) return;
    poste_pour_ = generation_;
    boost::asio::post(executeur_, [moi = shared_from_this(), generation = generation_] {
      std::lock_guard garde(moi->verrou_);
      if (moi->minuterie_ != nullptr && moi->generation_ == generation) moi->minuterie_->cancel();
    });
  }

  // Suspends the calling coroutine until `condition()` (read under the lock)
  // holds. One waiter at a time.
  template <class Condition>
  boost::asio::awaitable<void> attendre_que(Condition condition) {
    // No lock is ever held across a suspension point or a co_return.
    auto executeur = co_await boost::asio::this_coro::executor;
    exiger_un_executeur_sequentiel(executeur, "PointDeReveil::attendre_que");
    if (condition_sous_verrou(condition)) co_return;
    boost::asio::steady_timer minuterie(executeur, boost::asio::steady_timer::time_point::max());
    Inscription inscription{*this, minuterie};
    for (;;) {
      bool remplie = false;
      {
        std::lock_guard garde(verrou_);
        remplie = condition();
        if (!remplie) {
          minuterie_ = &minuterie;
          executeur_ = executeur;
          ++generation_;
        }
      }
      if (remplie) break;
      boost::system::error_code erreur;
      co_await minuterie.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, erreur));
      {
        std::lock_guard garde(verrou_);
        minuterie_ = nullptr;
      }
    }
  }

 private:
  template <class Condition>
  bool condition_sous_verrou(Condition& condition) {
    std::lock_guard garde(verrou_);
    return condition();
  }

  // Unregisters the waiter however its coroutine ends (resumed or dropped).
  struct Inscription {
    PointDeReveil& point;
    boost::asio::steady_timer& minuterie;
    ~Inscription() {
      std::lock_guard garde(point.verrou_);
      if (point.minuterie_ == &minuterie) point.minuterie_ = nullptr;
    }
  };

  std::mutex verrou_;
  boost::asio::steady_timer* minuterie_ = nullptr;
  boost::asio::any_io_executor executeur_;
  std::uint64_t generation_ = 0;
  std::uint64_t poste_pour_ = 0;
};

}  // namespace orvath::coeur::fil
