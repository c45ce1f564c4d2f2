#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <functional>
#include <memory>
#include <mutex>

#include <boost/asio/awaitable.hpp>

#include "coeur/fil/canal_bloquant.hpp"

namespace orvath::coeur {

// A blocking job for the reserve: run at most once, on a reserve worker.
using Travail = std::move_only_function<void()>;

// The sending side of the reserve queue; copies keep the queue open.
using ExpediteurReserve = fil::CanalBloquant<Travail>::Envoyeur;

// The receiving side, shared by the workers behind one mutex: the worker
// holding the mutex is the only one waiting on the queue.
struct ReceptionDeLaReserve {
  std::mutex verrou;
  fil::CanalBloquant<Travail>::Recepteur recepteur;
};

inline constexpr int nombre_de_fils_de_reserve = 3;

// Body of each reserve worker: takes jobs in posting order and runs each to
// its end with the mutex released, so that up to three jobs run at once.
// Ends when every sender is gone and no job is left.
void boucle_de_la_reserve(std::shared_ptr<ReceptionDeLaReserve> reception);

// Hands `travail` to the reserve at once and gives an operation that
// completes when the work has run to its end on a worker. Dropping that
// operation does not cancel the work. Fatal errors when awaited: "la réserve
// est arrêtée" when the queue was closed, "un travail de la réserve a
// paniqué" when the job was dropped without having run to its end.
boost::asio::awaitable<void> dans_la_reserve(const ExpediteurReserve& reserve, Travail travail);

}  // namespace orvath::coeur
