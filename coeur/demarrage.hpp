#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "coeur/branchements_du_maitre.hpp"
#include "coeur/etat_du_maitre.hpp"
#include "coeur/fil/fil_des_sujets.hpp"

namespace orvath::donnees {
class Magasin;
class Sceau;
}  // namespace orvath::donnees

namespace orvath::coeur {

class Horloge;
class Maitre;
class PlateformeDuBureau;

// The relay the host configured: its base address and its public key.
struct RelaisDeLHote {
  std::string adresse;
  std::string cle;
};

// The local sealing context made for a start: the sealer the store uses,
// and the one sealing pass run on the thread "orvath-scelle".
struct SceauDuLancement {
  std::shared_ptr<donnees::Sceau> sceau;
  std::move_only_function<void()> passe;
};

// What the core host hands to the start, and the pieces that other modules
// of the program supply (each named after its owner's operation).
struct PiecesDuDemarrage {
  // The host platform object: data folder, temporary-folder flag.
  std::shared_ptr<PlateformeDuBureau> plateforme;
  // The relay the host configured, if any.
  std::optional<RelaisDeLHote> relais;
  // The host's time service.
  std::function<std::shared_ptr<Horloge>()> creer_horloge;
  // The change feed's subscriber: the host's closure over its subject map
  // and state object, given the time service.
  std::function<AbonneDuFil(std::shared_ptr<Horloge>)> creer_abonne;
  // Records the data folder as connected (device transfer).
  std::function<void(const std::filesystem::path&)> brancher_dossier;
  // Makes the local sealing context over the data folder.
  std::function<SceauDuLancement(const std::filesystem::path&, const std::shared_ptr<PlateformeDuBureau>&)>
      preparer_le_sceau;
  // Makes the relay client's one-time builder from the host's relay, or from
  // the production relay when the host gave none.
  std::function<ConfigRelais(std::optional<RelaisDeLHote>)> creer_config_relais;
  // The services the master state reaches (the bridge's account opening
  // among them).
  std::shared_ptr<const BranchementsDuMaitre> branchements;
  // The wall clock of the start-up cleanup.
  std::function<std::chrono::system_clock::time_point()> horloge_murale = [] {
    return std::chrono::system_clock::now();
  };
};

// The started core, kept by the host for the life of the process.
struct CoeurLance {
  std::shared_ptr<Maitre> maitre;
  std::shared_ptr<PlateformeDuBureau> plateforme;
  std::shared_ptr<donnees::Magasin> magasin;
  std::shared_ptr<Horloge> horloge;
};

// The interval of the readiness questions.
inline constexpr std::chrono::milliseconds intervalle_de_preparation{5};

// Starts the core: creates the data folder (0700), records it as connected,
// on the first start of this folder in the process cleans the temporary
// folders and starts the sealing pass on "orvath-scelle", creates the store
// and registers it, starts the core's threads (`Maitre::lancer`), places the
// core start task, then asks the master every 5 ms until the master state
// holds the messaging engine's slot. Must run on a runtime with timers,
// never on the master thread. Fails only with "Le dossier de l'app : "
// followed by the system error, before any thread is started.
boost::asio::awaitable<std::expected<CoeurLance, std::string>> demarrer_le_coeur(PiecesDuDemarrage pieces);

// The core start job: on the master thread, marks the start as under way,
// gets the master's relay client (building it once) and places the bridge's
// core start task with it; returns once the task is placed. Whatever way the
// account opening ends, the engine's slot is then in the master state
// (empty when no engine could be opened), so the start's readiness
// questions always end.
void poster_le_demarrage(const Maitre& maitre);

// Records a data folder as started in this process; true the first time.
// Paths that differ only by a trailing or doubled separator or a "."
// component are the same folder.
bool premier_demarrage_du_dossier(const std::filesystem::path& dossier);

}  // namespace orvath::coeur
