#include "coeur/fil/fil_des_sujets.hpp"

#include <algorithm>
#include <mutex>
#include <utility>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace orvath::coeur {

FilDesSujets::FilDesSujets(PoigneeReseau reseau, AbonneDuFil abonne, std::chrono::nanoseconds delai)
    : reseau_(std::move(reseau)),
      delai_(delai),
      attente_(std::make_shared<EnAttente>()),
      abonne_(std::make_shared<const AbonneDuFil>(std::move(abonne))) {}

void FilDesSujets::signaler(std::string_view sujet) const {
  if (!attente_) return;
  bool etait_prevue = false;
  {
    std::lock_guard garde(attente_->verrou);
    auto& sujets = attente_->sujets;
    if (std::find(sujets.begin(), sujets.end(), sujet) == sujets.end()) sujets.emplace_back(sujet);
    etait_prevue = std::exchange(attente_->livraison_prevue, true);
  }
  if (etait_prevue) return;
  if (!reseau_.lancer(livrer_sujets(delai_, attente_, abonne_))) {
    // The network runtime has ended: nothing will deliver any more.
    std::lock_guard garde(attente_->verrou);
    attente_->livraison_prevue = false;
  }
}

boost::asio::awaitable<void> FilDesSujets::livrer_sujets(std::chrono::nanoseconds delai,
                                                         std::shared_ptr<EnAttente> attente,
                                                         std::shared_ptr<const AbonneDuFil> abonne) {
  auto executeur = co_await boost::asio::this_coro::executor;
  boost::asio::steady_timer minuterie(executeur, delai);
  co_await minuterie.async_wait(boost::asio::use_awaitable);
  std::vector<std::string> pris;
  {
    std::lock_guard garde(attente->verrou);
    attente->livraison_prevue = false;
    pris.swap(attente->sujets);
  }
  if (!*abonne) co_return;
  for (const std::string& sujet : pris) (*abonne)(sujet);
}

}  // namespace orvath::coeur
