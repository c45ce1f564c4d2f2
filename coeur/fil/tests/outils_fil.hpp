#pragma once

// Helpers of the thread tests: a real network thread started and joined by
// the test, and a way to run an asynchronous operation to its end on a
// runtime of the test's own thread.

#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <chrono>
#include <exception>
#include <optional>

#include "coeur/fil/boucle_du_reseau.hpp"
#include "coeur/fil/tests/executer.hpp"
#include "coeur/fil/fil_nomme.hpp"

namespace orvath::coeur::essais {

// A network thread for one test; stopped and joined when the test ends.
class ReseauDeTest {
 public:
  ReseauDeTest() {
    auto [remise, attente] = fil::CanalBloquant<PoigneeReseau>::creer();
    auto [arret, arret_attente] = fil::Signal::creer();
    arret_ = std::move(arret);
    auto fil = lancer_fil("orvath-reseau", pile_des_fils_du_coeur,
                          [depart = DepartDuReseau{std::move(remise), std::move(arret_attente)}]() mutable {
                            boucle_du_reseau(std::move(depart));
                          });
    fil_ = std::move(*fil);
    poignee_ = std::move(*attente.recevoir());
  }
  ~ReseauDeTest() { arreter(); }

  const PoigneeReseau& poignee() const { return poignee_; }
  IdentiteDeFil identite() const { return fil_.identite(); }

  void arreter() {
    if (arret_.valide()) arret_.envoyer({});
    fil_.joindre();
  }
  // Ends the thread by dropping the stop signal's sender instead of sending.
  void lacher_l_arret() {
    arret_ = fil::Signal::Envoyeur();
    fil_.joindre();
  }

 private:
  FilNomme fil_;
  PoigneeReseau poignee_;
  fil::Signal::Envoyeur arret_;
};


inline boost::asio::awaitable<void> dormir(std::chrono::steady_clock::duration duree) {
  boost::asio::steady_timer minuterie(co_await boost::asio::this_coro::executor, duree);
  co_await minuterie.async_wait(boost::asio::use_awaitable);
}

}  // namespace orvath::coeur::essais
