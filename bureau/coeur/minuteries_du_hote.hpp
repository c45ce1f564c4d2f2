#pragma once
// The host's small timed tasks and routines: planned desktop notifications
// (a newer plan silences every older one), the island's timer that rings,
// notifies and tells the assistant, the label of the update button, and the
// local socket connection of the start code.
//
//   programmer_les_notifications(elements, notifier);   // replaces the plan
//   lancer_dans_l_environnement(minuteur({"Thé", 180, etat}, notifier));
//
// The tasks run on the core environment and sleep on the host's clock.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/horloge_du_hote.hpp"
#include "bureau/descripteur.hpp"

namespace orvath::bureau {

// Shows a desktop notification (title, body).
using Notifieur = std::function<void(const std::string& titre, const std::string& corps)>;

// The planning generation, increased each time the whole plan is redone.
std::atomic<std::uint64_t>& generation_des_notifications();

struct NotificationProgrammee {
  std::string titre;
  std::string corps;
  double delai = 0;  // seconds, positive
  std::uint64_t generation = 0;
};

// Sleeps `delai` (exactly, to the nanosecond), then notifies unless a newer
// plan was made meanwhile.
boost::asio::awaitable<void> notification_programmee(NotificationProgrammee n, Notifieur notifier,
                                                     std::shared_ptr<const HorlogeDuHote> horloge);

struct ElementPlanifie {
  double instant = 0;  // seconds since 1970
  std::string titre;
  std::string corps;
};

// A new plan: the generation increases, and each item after `maintenant`
// (the wall clock in seconds since 1970) gets its task on the core
// environment.
void programmer_les_notifications(const std::vector<ElementPlanifie>& elements, Notifieur notifier, double maintenant,
                                  std::shared_ptr<const HorlogeDuHote> horloge = horloge_du_systeme());

// The shared state of one island timer: the core host context, held
// weakly, and the cancelled flag the island sets.
struct EtatDuMinuteur {
  std::weak_ptr<const ContexteDuCoeur> contexte;
  std::atomic<bool> annule{false};
};

struct Minuteur {
  std::string libelle;
  std::uint64_t secondes = 0;  // more than 0
  std::shared_ptr<EtatDuMinuteur> etat;
};

inline constexpr std::string_view texte_minuteur_termine = "Le minuteur est terminé.";

// Sleeps, notifies (title the label, body "Le minuteur est terminé.") and,
// unless cancelled and while the context lives, sends "assistant.noteVeyla"
// with {"texte": the trimmed label and " : c'est terminé."}, or "Le
// minuteur est terminé." for a blank label. A cancelled timer still
// notifies.
boost::asio::awaitable<void> minuteur(Minuteur m, Notifieur notifier,
                                      std::shared_ptr<const HorlogeDuHote> horloge = horloge_du_systeme());

// The update state as the settings screens keep it.
struct EtatDeMiseAJour {
  enum class Genre : std::uint8_t {
    rien,  // the states with nothing to show
    disponible,
    telechargement,
    installation,
    echec,
    commande_copiee,
  };
  Genre genre = Genre::rien;
  std::optional<std::uint8_t> pourcentage;  // telechargement
};

struct LibelleDeMiseAJour {
  std::string libelle;
  bool en_avant = false;
  bool reprise = false;
  friend bool operator==(const LibelleDeMiseAJour&, const LibelleDeMiseAJour&) = default;
};

std::optional<LibelleDeMiseAJour> libelle_de_mise_a_jour(const EtatDeMiseAJour& etat);

// A local stream socket (close-on-exec) connected to `chemin`, its receive
// and send time-outs cleared; the system error otherwise, no socket left.
std::expected<Descripteur, std::error_code> connecter_sans_delai(const std::filesystem::path& chemin);

}  // namespace orvath::bureau
