#pragma once
// The coding-agent supervision's start with an open account: the hook
// program's path and the agent's home folder, the request
// "claude.demarrer", and, once per process, the hook socket server with its
// decision delivery task on the master thread.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "bureau/coeur/livraison_des_decisions.hpp"
#include "bureau/coeur/recepteur_du_maitre.hpp"
#include "bureau/serveur_crochet.hpp"

namespace orvath::coeur {
class Maitre;
}

namespace orvath::bureau {

// The folder of the running program's executable followed by
// "orvath-hook"; nothing when the executable's path cannot be read.
std::optional<std::filesystem::path> chemin_du_programme_crochet(
    const std::filesystem::path& executable = "/proc/self/exe");

struct EnvironnementDeLAgent {
  std::optional<std::string> home;         // absent when unset or not UTF-8
  std::optional<std::string> userprofile;  // the same
};
EnvironnementDeLAgent environnement_de_l_agent();

// The agent's home folder: "personnel" in the "--donnees" folder, else
// HOME, else USERPROFILE, else empty.
std::string dossier_personnel_de_l_agent(const std::optional<std::string>& donnees,
                                         const EnvironnementDeLAgent& environnement);

// {"personnel": …, "crochet": …} as compact JSON, invalid UTF-8 replaced.
std::string arguments_de_claude(std::string_view personnel, std::string_view crochet);

// Sends "claude.demarrer" with the arguments and drops the answer.
boost::asio::awaitable<void> demarrer_claude(std::shared_ptr<const coeur::Maitre> maitre, std::string arguments);

// What the hook server needs of the coding-agent supervision.
struct SupervisionDuCrochet {
  AccueilDuCrochet accueil;
  std::shared_ptr<SupervisionDesDecisions> decisions;
};

enum class IssueDuServeurCrochet : std::uint8_t { demarre, deja_la, echec };

// Step of the services start: when `emplacement` is still empty, starts the
// hook socket server on `chemin` with the desktop's receiver over `maitre`,
// keeps it in the slot, then has the master thread start the decision
// delivery task (holding `hote` weakly) and waits until it is started. A
// start failure is logged ("le socket de Claude Code : " and the error) and
// the program goes on without a server. The delivery task reaches
// `emplacement` until it ends: the slot must outlive the master thread (the
// process's slot does).
IssueDuServeurCrochet demarrer_le_serveur_crochet(EmplacementDuCrochet& emplacement,
                                                  const std::filesystem::path& chemin,
                                                  std::shared_ptr<coeur::Maitre> maitre,
                                                  std::weak_ptr<const void> hote,
                                                  SupervisionDuCrochet supervision,
                                                  RythmeDeLivraison rythme = {},
                                                  std::shared_ptr<ArretDuCoeur> arret = nullptr);

}  // namespace orvath::bureau
