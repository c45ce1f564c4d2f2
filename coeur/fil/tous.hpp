#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/asio/co_spawn.hpp>

#include "coeur/fil/point_de_reveil.hpp"

namespace orvath::coeur::fil {

namespace detail_tous {

// Completion of a child that must not fail: the work itself reports its
// failures through its result.
struct FinDEnfant {
  void operator()(std::exception_ptr) const noexcept {}
};

template <class... T>
struct Etat : PointDeReveil {
  std::size_t restantes = sizeof...(T);
  std::tuple<std::optional<T>...> resultats;
  std::exception_ptr erreur;
};

template <std::size_t I, class E, class U>
boost::asio::awaitable<void> enfant(std::shared_ptr<E> etat, boost::asio::awaitable<U> operation) {
  std::exception_ptr erreur;
  std::optional<U> resultat;
  try {
    resultat.emplace(co_await std::move(operation));
  } catch (...) {
    erreur = std::current_exception();
  }
  {
    std::lock_guard garde(etat->verrou());
    if (resultat) std::get<I>(etat->resultats) = std::move(resultat);
    if (erreur && !etat->erreur) etat->erreur = erreur;
    if (--etat->restantes == 0) etat->reveiller_sous_verrou();
  }
}

template <class T>
struct EtatListe : PointDeReveil {
  std::size_t restantes = 0;
  std::vector<std::optional<T>> resultats;
  std::exception_ptr erreur;
};

struct EtatListeVide : PointDeReveil {
  std::size_t restantes = 0;
  std::exception_ptr erreur;
};

}  // namespace detail_tous

// Runs every operation at the same time on the caller's runtime and gives
// all their results, in the order of the arguments, once the last one has
// finished. An exception of an operation is rethrown here after all have
// finished. Dropping the awaiting coroutine does not stop the operations.
template <class... T>
boost::asio::awaitable<std::tuple<T...>> tous(boost::asio::awaitable<T>... operations) {
  using Etat = detail_tous::Etat<T...>;
  auto executeur = co_await boost::asio::this_coro::executor;
  auto etat = std::make_shared<Etat>();
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (boost::asio::co_spawn(executeur, detail_tous::enfant<I>(etat, std::move(operations)),
                           detail_tous::FinDEnfant{}),
     ...);
  }(std::index_sequence_for<T...>{});
  co_await etat->attendre_que([&] { return etat->restantes == 0; });
  if (etat->erreur) std::rethrow_exception(etat->erreur);
  co_return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::tuple<T...>(std::move(*std::get<I>(etat->resultats))...);
  }(std::index_sequence_for<T...>{});
}

// The same for a list of operations of one kind.
template <class T>
boost::asio::awaitable<std::vector<T>> tous(std::vector<boost::asio::awaitable<T>> operations) {
  using Etat = detail_tous::EtatListe<T>;
  auto executeur = co_await boost::asio::this_coro::executor;
  auto etat = std::make_shared<Etat>();
  etat->restantes = operations.size();
  etat->resultats.resize(operations.size());
  for (std::size_t i = 0; i < operations.size(); ++i) {
    boost::asio::co_spawn(
        executeur,
        [](std::shared_ptr<Etat> etat, std::size_t i,
           boost::asio::awaitable<T> operation) -> boost::asio::awaitable<void> {
          std::exception_ptr erreur;
          std::optional<T> resultat;
          try {
            resultat.emplace(co_await std::move(operation));
          } catch (...) {
            erreur = std::current_exception();
          }
          {
            std::lock_guard garde(etat->verrou());
            etat->resultats[i] = std::move(resultat);
            if (erreur && !etat->erreur) etat->erreur = erreur;
            if (--etat->restantes == 0) etat->reveiller_sous_verrou();
          }
        }(etat, i, std::move(operations[i])),
        detail_tous::FinDEnfant{});
  }
  co_await etat->attendre_que([&] { return etat->restantes == 0; });
  if (etat->erreur) std::rethrow_exception(etat->erreur);
  std::vector<T> resultats;
  resultats.reserve(etat->resultats.size());
  for (auto& r : etat->resultats) resultats.push_back(std::move(*r));
  co_return resultats;
}

inline boost::asio::awaitable<void> tous(std::vector<boost::asio::awaitable<void>> operations) {
  using Etat = detail_tous::EtatListeVide;
  auto executeur = co_await boost::asio::this_coro::executor;
  auto etat = std::make_shared<Etat>();
  etat->restantes = operations.size();
  for (auto& operation : operations) {
    boost::asio::co_spawn(
        executeur,
        [](std::shared_ptr<Etat> etat, boost::asio::awaitable<void> operation) -> boost::asio::awaitable<void> {
          std::exception_ptr erreur;
          try {
            co_await std::move(operation);
          } catch (...) {
            erreur = std::current_exception();
          }
          {
            std::lock_guard garde(etat->verrou());
            if (erreur && !etat->erreur) etat->erreur = erreur;
            if (--etat->restantes == 0) etat->reveiller_sous_verrou();
          }
        }(etat, std::move(operation)),
        detail_tous::FinDEnfant{});
  }
  co_await etat->attendre_que([&] { return etat->restantes == 0; });
  if (etat->erreur) std::rethrow_exception(etat->erreur);
}

}  // namespace orvath::coeur::fil
