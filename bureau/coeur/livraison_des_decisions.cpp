#include "bureau/coeur/livraison_des_decisions.hpp"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace orvath::bureau {

boost::asio::awaitable<void> livrer_decisions_en_boucle(std::weak_ptr<const void> hote,
                                                        std::shared_ptr<SupervisionDesDecisions> supervision,
                                                        coeur::ContexteDuMaitre contexte, RemiseDeDecision remettre,
                                                        RythmeDeLivraison rythme) {
  for (;;) {
    if (supervision->presente(contexte)) {
      co_await supervision->attendre_annonce(contexte, rythme.reveil);
    } else {
      boost::asio::steady_timer minuterie(co_await boost::asio::this_coro::executor, rythme.sans_supervision);
      co_await minuterie.async_wait(boost::asio::use_awaitable);
    }
    if (hote.expired()) co_return;
    if (!supervision->presente(contexte)) continue;
    for (auto& [cle, texte] : supervision->prendre_decisions(contexte)) remettre(cle, std::move(texte));
  }
}

}  // namespace orvath::bureau
