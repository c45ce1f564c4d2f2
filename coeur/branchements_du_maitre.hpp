#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "coeur/fil/contexte_du_maitre.hpp"

namespace orvath::donnees {
class Magasin;
}

namespace orvath::coeur {

struct AppPartagee;
class ClientRelais;
class EtatClaude;
class EtatDesCommunautes;
class EtatMail;
class EtatModeration;
class Minuteries;
class PartageDePosition;
class PlateformeDuBureau;
struct MessageMontre;

// One named request of the bridge, as `requete_nommee` hands it over.
struct RequeteNommee {
  std::string nom;
  std::string arguments;  // JSON text; "{}" when the caller gave none
  bool drapeau = true;    // the request flag of the `Maitre`
};

// What `obtenir_app` hands to the application context's builder.
struct EntreesDeLApp {
  std::shared_ptr<PlateformeDuBureau> plateforme;
  std::filesystem::path dossier;
  std::shared_ptr<donnees::Magasin> magasin;
  std::int64_t decalage_utc = 0;
};

// What `etat_claude_du_maitre` collects from the master state for the
// coding-agent state's builder.
struct EntreesDeClaude {
  std::filesystem::path dossier;
  std::shared_ptr<donnees::Magasin> magasin;
  std::shared_ptr<PlateformeDuBureau> plateforme;
  std::shared_ptr<AppPartagee> app;
};

// The services that the master state reaches but that other modules of the
// core provide: the bridge's request task and account opening, and the
// builders of the services built on first use. Each module fills its slot
// when the program wires the core; a slot used while still empty is a
// fatal error naming it (a wiring fault, never a silent answer). A slot that
// answers an asynchronous operation may be a capturing lambda coroutine:
// its callers keep the function object alive until the operation ends.
struct BranchementsDuMaitre {
  // The bridge's request task: runs one named request on the master thread
  // and answers with its JSON text.
  std::function<boost::asio::awaitable<std::string>(ContexteDuMaitre, RequeteNommee)> tache_de_requete;

  // The bridge's core start task: opens the account on this device with the
  // master's relay client and installs the messaging engine.
  std::function<boost::asio::awaitable<void>(ContexteDuMaitre, std::shared_ptr<const ClientRelais>)>
      ouvrir_le_compte;

  // The bridge's merge of the shown messages of one conversation, not yet
  // sent, into the answer of "messages.fil"; nothing when the answer cannot
  // be read. Called with the master state held: it must not reach it.
  std::function<std::optional<std::string>(std::string_view reponse, const std::array<std::uint8_t, 16>& conversation,
                                           const std::deque<MessageMontre>& montres)>
      fusionner_messages_montres;

  // Builds the application context (with its "reglages.plist" record read
  // through the store). Called with the master state held: it must not
  // reach the master state.
  std::function<std::shared_ptr<AppPartagee>(const EntreesDeLApp&)> construire_app;

  // Build the services named after them from the application context.
  // Called with the master state given back.
  std::function<std::shared_ptr<PartageDePosition>(AppPartagee&)> construire_position;
  std::function<std::shared_ptr<EtatModeration>(AppPartagee&)> construire_moderation;

  // Builds the coding-agent state and places its watcher task.
  std::function<std::shared_ptr<EtatClaude>(const EntreesDeClaude&, const ContexteDuMaitre&)>
      construire_claude;

  // Whether the messaging timers record says the live link is ready (its
  // state, its two borrowed values and its flag).
  std::function<bool(const Minuteries&)> direct_pret;

  // Starts the community live link's task on the master thread the first
  // time it is asked; later requests do nothing.
  std::function<void(std::shared_ptr<EtatDesCommunautes>)> demarrer_direct_communautes;

  // Loads the mail accounts and builds the mail state; its error text is
  // handed back unchanged. Places the scheduled sends and wake-up timers.
  std::function<std::expected<std::shared_ptr<EtatMail>, std::string>(
      const std::filesystem::path& dossier, std::shared_ptr<PlateformeDuBureau>, const ContexteDuMaitre&)>
      construire_mail;
};

}  // namespace orvath::coeur
