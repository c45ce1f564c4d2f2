#pragma once

// The link between the desktop program's hook server and the coding-agent
// supervision on the master thread: the hook server's connection threads
// hand each request line to `transmettre_requete_crochet`, which blocks that
// thread (and only that thread) until the supervision answers.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "coeur/fil/contexte_du_maitre.hpp"

namespace orvath::coeur {
class Maitre;
}

namespace orvath::coeur::pont {

// The supervision's answer to one hook request line, on the master thread:
// the reply line to write back, or nothing when it has no decision. It may
// wait (for the user's decision on a permission request) without blocking
// the master thread.
using RecepteurDeCrochet =
    std::function<boost::asio::awaitable<std::optional<std::string>>(ContexteDuMaitre, std::string ligne)>;

class TransmetteurDeCrochet {
 public:
  TransmetteurDeCrochet(std::shared_ptr<const Maitre> maitre, RecepteurDeCrochet recevoir);

  // Posts the line to the master thread, where a local task awaits the
  // supervision's answer, and blocks the calling thread until it comes.
  // Never called on the master thread (a fatal error of `Maitre::poster`);
  // fatal "la tâche du fil maître a paniqué" when the task is dropped before
  // it answered. Calls from several threads are independent.
  std::optional<std::string> transmettre_requete_crochet(std::string ligne) const;

  // The same, then releases the master handle.
  std::optional<std::string> transmettre_et_lacher(std::string ligne) &&;

 private:
  std::shared_ptr<const Maitre> maitre_;
  RecepteurDeCrochet recevoir_;
};

}  // namespace orvath::coeur::pont
