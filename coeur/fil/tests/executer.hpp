#pragma once
// Runs a coroutine of the core to its end on a runtime of the test's own
// thread, as the master thread would; an exception it ends with is thrown
// again here.

#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <exception>
#include <optional>

namespace orvath::coeur::essais {

// Runs `operation` on a fresh runtime of the calling thread until it ends.
template <class T>
T executer(boost::asio::awaitable<T> operation) {
  boost::asio::io_context contexte(1);
  std::optional<T> resultat;
  std::exception_ptr erreur;
  boost::asio::co_spawn(contexte, std::move(operation), [&](std::exception_ptr e, T valeur) {
    erreur = e;
    if (!e) resultat.emplace(std::move(valeur));
  });
  contexte.run();
  if (erreur) std::rethrow_exception(erreur);
  return std::move(*resultat);
}

inline void executer(boost::asio::awaitable<void> operation) {
  boost::asio::io_context contexte(1);
  std::exception_ptr erreur;
  boost::asio::co_spawn(contexte, std::move(operation), [&](std::exception_ptr e) { erreur = e; });
  contexte.run();
  if (erreur) std::rethrow_exception(erreur);
}

}  // namespace orvath::coeur::essais
