#include "coeur/app/claude_code/signal_de_reveil.hpp"

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace orvath::coeur::claude_code {

void SignalDeReveil::lever() {
  etat_->leve = true;
  if (etat_->minuterie != nullptr) etat_->minuterie->cancel();
}

boost::asio::awaitable<bool> SignalDeReveil::attendre(std::chrono::steady_clock::duration delai) {
  // The state is held by the task itself, so that a signal dropped while
  // its task waits leaves no dangling timer behind.
  std::shared_ptr<Etat> etat = etat_;
  if (!etat->leve) {
    auto executeur = co_await boost::asio::this_coro::executor;
    boost::asio::steady_timer minuterie(executeur, delai);
    etat->minuterie = &minuterie;
    // Unregisters the timer however the wait ends (also when the task is
    // dropped while suspended).
    struct Desinscription {
      Etat* e;
      ~Desinscription() { e->minuterie = nullptr; }
    } desinscription{etat.get()};
    boost::system::error_code erreur;
    auto attente = minuterie.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, erreur));
    co_await std::move(attente);
  }
  const bool leve = etat->leve;
  etat->leve = false;
  co_return leve;
}

}  // namespace orvath::coeur::claude_code
