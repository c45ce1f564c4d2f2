#pragma once

// The sessions dispatcher: the four requests of the "claude." family that
// carry a hook line or need blocking work on files and on git,
// "claude.recevoir", "claude.conversation", "claude.archive" and
// "claude.projets". Each request is a task of the master thread; its
// blocking work runs on a thread of its own and comes back through a
// one-shot channel, so that the master thread serves other requests
// meanwhile.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <boost/asio/awaitable.hpp>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "coeur/app/claude_code/archive_sessions.hpp"
#include "coeur/app/claude_code/projets.hpp"
#include "coeur/app/claude_code/suite_de_requete.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur::claude_code {

// What the dispatcher uses of the coding-agent service, on the master
// thread. Each call holds the service's state only for its own synchronous
// step.
class ServiceDesSessions {
 public:
  virtual ~ServiceDesSessions() = default;
  // A copy of the home folder that "claude.demarrer" stored (empty before).
  virtual std::string dossier_personnel() = 0;
  // Copies of the archive's caches, and their replacement after a scan.
  virtual CachesDeLArchive caches_de_l_archive() = 0;
  virtual void remplacer_caches_de_l_archive(CachesDeLArchive caches) = 0;
  // The intake of one hook line, as for a line of the hook socket but
  // without its delivery step.
  virtual boost::asio::awaitable<SuiteDeRequete> recevoir_requete_crochet(std::string ligne) = 0;
  // How projects are discovered (git's options, reads at once).
  virtual OptionsDeDecouverte options_de_decouverte() { return {}; }
};

// The answer of a request, or its error text.
using ReponseDesSessions = std::expected<donnees::ValeurRequete, std::string>;

// `nom` is one of the four names served here.
bool est_requete_des_sessions(std::string_view nom) noexcept;

// The request task when `nom` is one of the four names, else nothing (the
// bridge then hands the request to the next dispatcher). The task owns its
// copies of the name and the arguments and a reference to the service.
std::optional<boost::asio::awaitable<ReponseDesSessions>> filtre_pont_claude_sessions(
    std::shared_ptr<ServiceDesSessions> service, std::string_view nom, std::string_view arguments);

// Byte limit of "claude.conversation" when the request names none.
inline constexpr std::uint64_t octets_de_conversation_par_defaut = 4'194'304;
// Projects listed when "claude.projets" names no limit.
inline constexpr std::uint64_t limite_de_projets_par_defaut = 60;

}  // namespace orvath::coeur::claude_code
