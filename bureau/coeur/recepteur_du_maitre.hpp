#pragma once
// The desktop's hook request receiver: each request line goes to the
// coding-agent supervision on the core's master thread, and the connection
// thread waits for the outcome, at most a bounded time.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "bureau/coeur/arret_du_coeur.hpp"
#include "bureau/serveur_crochet.hpp"
#include "coeur/app/claude_code/suite_de_requete.hpp"
#include "coeur/fil/contexte_du_maitre.hpp"

namespace orvath::coeur {
class Maitre;
}

namespace orvath::bureau {

// The supervision's intake of one hook line, run as a task of the master
// thread.
using AccueilDuCrochet =
    std::function<boost::asio::awaitable<coeur::claude_code::SuiteDeRequete>(coeur::ContexteDuMaitre, std::string)>;

inline constexpr std::string_view texte_maitre_muet = "le fil maître ne répond pas à temps";

// The receiver for the hook server: posts a job carrying the line to the
// master thread (which keeps its own copy of the handle) and blocks the
// connection thread until the outcome comes back. When the job ends
// without an outcome the request fails with "la tâche du fil maître a
// paniqué"; when no outcome comes within `limite`, with
// `texte_maitre_muet`; once `arret` announced the stop, with
// `texte_coeur_arrete` and nothing is posted. Either way the connection is
// closed unanswered.
RecepteurCrochet recepteur_sur_fil_maitre(std::shared_ptr<const coeur::Maitre> maitre, AccueilDuCrochet accueil,
                                          std::chrono::milliseconds limite = std::chrono::seconds(70),
                                          std::shared_ptr<ArretDuCoeur> arret = nullptr);

// The outcome in the server's terms.
IssueCrochet issue_de_la_suite(coeur::claude_code::SuiteDeRequete suite);

}  // namespace orvath::bureau
