#pragma once
// Runs a core coroutine to its end on a fresh runtime of the test's
// thread, as the master thread would, but for a bounded time: an operation
// that never ends fails the test (an exception) instead of hanging it.

#include <utility>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

namespace orvath::coeur::messagerie::essais {

inline constexpr std::chrono::seconds limite_d_execution{60};

// Runs the runtime until `fini` holds; throws when `limite` passes first.
template <class Fini>
void tourner_au_plus(boost::asio::io_context& contexte, Fini fini,
                     std::chrono::steady_clock::duration limite = limite_d_execution) {
  const auto fin = std::chrono::steady_clock::now() + limite;
  while (!fini()) {
    if (std::chrono::steady_clock::now() >= fin) throw std::runtime_error("l'opération ne s'est pas terminée à temps");
    contexte.restart();
    contexte.run_for(std::chrono::milliseconds(10));
  }
}

template <class T>
T executer_borne(boost::asio::awaitable<T> operation, std::chrono::steady_clock::duration limite = limite_d_execution) {
  boost::asio::io_context contexte(1);
  std::optional<T> resultat;
  std::exception_ptr erreur;
  bool fini = false;
  boost::asio::co_spawn(contexte, std::move(operation), [&](std::exception_ptr e, T valeur) {
    erreur = e;
    if (!e) resultat.emplace(std::move(valeur));
    fini = true;
  });
  tourner_au_plus(contexte, [&] { return fini; }, limite);
  if (erreur) std::rethrow_exception(erreur);
  return std::move(*resultat);
}

inline void executer_borne(boost::asio::awaitable<void> operation,
                           std::chrono::steady_clock::duration limite = limite_d_execution) {
  boost::asio::io_context contexte(1);
  std::exception_ptr erreur;
  bool fini = false;
  boost::asio::co_spawn(contexte, std::move(operation), [&](std::exception_ptr e) {
    erreur = e;
    fini = true;
  });
  tourner_au_plus(contexte, [&] { return fini; }, limite);
  if (erreur) std::rethrow_exception(erreur);
}

}  // namespace orvath::coeur::messagerie::essais
