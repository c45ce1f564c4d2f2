#include "bureau/coeur/horloge_du_hote.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::bureau {

namespace {

class HorlogeDuSysteme final : public HorlogeDuHote {
 public:
  Instant maintenant() const override { return std::chrono::steady_clock::now(); }

  boost::asio::awaitable<void> dormir(Duree duree) const override {
    if (duree <= Duree::zero()) co_return;
    boost::asio::steady_timer minuterie(co_await boost::asio::this_coro::executor, duree);
    co_await minuterie.async_wait(boost::asio::use_awaitable);
  }
};

}  // namespace

std::shared_ptr<const HorlogeDuHote> horloge_du_systeme() {
  static const auto horloge = std::make_shared<const HorlogeDuSysteme>();
  return horloge;
}

}  // namespace orvath::bureau
