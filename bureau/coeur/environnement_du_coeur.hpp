#pragma once
// The core environment: the desktop's own task runtime beside the core's
// threads, on which the host runs its requests, the account opening and its
// background work. Two worker threads named "orvath-coeur" with 64 MiB
// stacks, created on first use and kept for the life of the process.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <boost/asio/awaitable.hpp>

namespace orvath::bureau {

// Places `tache` on the core environment (created on the first call), on a
// strand of its own, and returns at once. What the task spawns on its own
// executor shares that strand. An exception escaping the task is a fatal error. The
// environment that cannot be created stops the program ("l'environnement
// du cœur").
void lancer_dans_l_environnement(boost::asio::awaitable<void> tache);

}  // namespace orvath::bureau
