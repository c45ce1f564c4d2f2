#pragma once

// Runs an asynchronous operation of the supervision to its end on a
// runtime of the test's own thread, as the master thread would.

#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include <exception>
#include <optional>

namespace orvath::coeur::claude_code::essais {

template <class T>
T mener_a_terme(boost::asio::awaitable<T> operation) {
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

inline void mener_a_terme(boost::asio::awaitable<void> operation) {
  boost::asio::io_context contexte(1);
  std::exception_ptr erreur;
  boost::asio::co_spawn(contexte, std::move(operation), [&](std::exception_ptr e) { erreur = e; });
  contexte.run();
  if (erreur) std::rethrow_exception(erreur);
}

}  // namespace orvath::coeur::claude_code::essais
