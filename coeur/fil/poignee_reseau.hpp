#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "coeur/fil/erreur_fatale.hpp"
#include "coeur/fil/un_coup.hpp"

namespace boost::asio {
class io_context;
}

namespace orvath::coeur {

// A thread-safe handle on the network thread's runtime: any thread may
// spawn a task there through a copy. Once the network thread has ended the
// handle refuses work: a task handed to it is dropped without running.
class PoigneeReseau {
 public:
  PoigneeReseau() = default;

  // Spawns `tache` on the network runtime; false when the runtime has ended
  // (the task is then dropped unrun, releasing what it holds). An exception
  // escaping the task is a fatal error.
  bool lancer(boost::asio::awaitable<void> tache) const;

  // Whether the runtime still takes work.
  bool actif() const;

  // For the network thread's body: opens a handle on `contexte`, and closes
  // it (the handle then refuses work) before `contexte` goes away.
  static PoigneeReseau ouvrir(boost::asio::io_context& contexte);
  void fermer() const;

 private:
  struct Etat {
    std::mutex verrou;
    boost::asio::io_context* contexte = nullptr;
  };
  std::shared_ptr<Etat> etat_;
};

// Runs the asynchronous work that `fabrique()` makes on the network thread
// and awaits its result from any runtime. When the work is dropped before it
// answers (the network runtime ended, or refused it), the waiter stops the
// program with "une tâche du réseau a paniqué".
template <class Fabrique>
auto sur_fil_reseau(const PoigneeReseau& reseau, Fabrique fabrique)
    -> boost::asio::awaitable<typename std::invoke_result_t<Fabrique&>::value_type> {
  using R = typename std::invoke_result_t<Fabrique&>::value_type;
  auto [envoi, reception] = fil::UnCoup<R>::creer();
  reseau.lancer([](Fabrique f, typename fil::UnCoup<R>::Envoyeur envoi) -> boost::asio::awaitable<void> {
    envoi.envoyer(co_await f());
  }(std::move(fabrique), std::move(envoi)));
  std::optional<R> resultat = co_await reception.recevoir();
  if (!resultat) erreur_fatale("une tâche du réseau a paniqué");
  co_return std::move(*resultat);
}

}  // namespace orvath::coeur
