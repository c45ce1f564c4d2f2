#pragma once

// Runs an asynchronous operation of the supervision to its end on a
// runtime of the test's own thread, as the master thread would.

#include <utility>

#include "coeur/fil/tests/executer.hpp"

namespace orvath::coeur::claude_code::essais {

template <class T>
T mener_a_terme(boost::asio::awaitable<T> operation) {
  return coeur::essais::executer(std::move(operation));
}

}  // namespace orvath::coeur::claude_code::essais
