#pragma once
// The coding agent's decision delivery: a task of the master thread that
// carries the decisions of the coding-agent supervision to the hook
// connections that wait for them. It wakes when the supervision announces
// decisions, and at least once a minute; while the supervision does not
// exist yet it looks again every second. It never keeps the host alive and
// ends at its first wake-up after the host is gone.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "bureau/coeur/recepteur_du_maitre.hpp"
#include "coeur/fil/contexte_du_maitre.hpp"

namespace orvath::bureau {

// What the delivery uses of the supervision, on the master thread; each
// call holds the supervision's state only for itself, never across a wait.
class SupervisionDesDecisions {
 public:
  virtual ~SupervisionDesDecisions() = default;
  // Whether the supervision's state exists in the master state.
  virtual bool presente(coeur::ContexteDuMaitre& contexte) = 0;
  // Waits until the supervision announces pending decisions, or `delai`.
  virtual boost::asio::awaitable<void> attendre_annonce(coeur::ContexteDuMaitre& contexte,
                                                        std::chrono::milliseconds delai) = 0;
  // Takes the pending decisions out: (wait key, answer text) in order.
  virtual std::vector<std::pair<std::string, std::string>> prendre_decisions(coeur::ContexteDuMaitre& contexte) = 0;
};

struct RythmeDeLivraison {
  std::chrono::milliseconds reveil{60'000};
  std::chrono::milliseconds sans_supervision{1'000};
};

using RemiseDeDecision = std::function<void(std::string_view cle, std::string texte)>;

// The loop; `remettre` is the hook server's delivery (`remettre_decision`).
boost::asio::awaitable<void> livrer_decisions_en_boucle(std::weak_ptr<const void> hote,
                                                        std::shared_ptr<SupervisionDesDecisions> supervision,
                                                        coeur::ContexteDuMaitre contexte, RemiseDeDecision remettre,
                                                        RythmeDeLivraison rythme = {});

// The coding-agent service of the master state as the delivery sees it:
// present once the service exists (the delivery never builds it), announcing
// through the service's delivery wake-up, its reply queue taken out as (the
// request id as upper-case UUID text, the reply line).
std::shared_ptr<SupervisionDesDecisions> supervision_des_decisions_claude();

// The hook intake over the coding-agent service of the master state (built
// on first use), for the desktop's hook receiver.
AccueilDuCrochet accueil_du_crochet_claude();

}  // namespace orvath::bureau
