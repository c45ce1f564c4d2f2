#pragma once

// The supervision's ticker: a task of the master thread that returns
// unanswered permission requests to the agent after their minute, ends the
// automatic approval on time, clears the flash and drops sessions silent
// for 30 minutes. It waits for "claude.demarrer" first; then it looks every
// second while something is timed (a pending request, an automatic
// approval, a flash) and every minute otherwise, and at once when a
// coding-agent request raises its wake-up signal.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <memory>

#include <boost/asio/awaitable.hpp>

#include "coeur/app/claude_code/service_claude.hpp"

namespace orvath::coeur::claude_code {

struct PeriodesDeVeille {
  std::chrono::steady_clock::duration courte = std::chrono::seconds(1);
  std::chrono::steady_clock::duration longue = std::chrono::seconds(60);
};

// The task body. It holds the service weakly and ends at its first wake-up
// after the service is gone.
boost::asio::awaitable<void> veille_claude(std::weak_ptr<ServiceClaude> service, PeriodesDeVeille periodes = {});

}  // namespace orvath::coeur::claude_code
