#pragma once
// The host's polling loop (the coding agent's start request is
// demarrage_de_la_supervision.hpp's): while the program runs, the messaging mailbox,
// the open thread and the communities stay fresh.
//
// Each cycle asks the core whether the direct connection is ready
// ("messages.directOuvert"), then on the master thread collects the
// mailbox (when the connection is not ready, or every 30 seconds) and
// republishes the view registry; fetches the open room or member thread
// when a window follows one; refreshes every community at most every 30
// seconds; and sleeps 2 seconds while the connection is not ready or a
// thread is open, 30 seconds otherwise. Failures are logged, never fatal.
//
//   lancer_dans_l_environnement(boucle_de_releve(contexte));
//
// The loop holds the context weakly between cycles and ends on the first
// cycle after it is gone. Its sleeps and instants are the host clock's.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include <boost/asio/awaitable.hpp>

#include "bureau/coeur/horloge_du_hote.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

struct ContexteDuCoeur;

// Set by the screens while a window follows a thread.
std::atomic<bool>& fenetre_suit_un_fil() noexcept;

inline constexpr std::chrono::seconds intervalle_long{30};
inline constexpr std::chrono::seconds intervalle_court{2};

// The loop's own state between cycles.
struct EtatDeReleve {
  std::optional<HorlogeDuHote::Instant> dernier_releve;
  std::optional<HorlogeDuHote::Instant> derniere_tournee;
};

// What one cycle does.
struct CycleDeReleve {
  bool relever = false;  // collect the mailbox
  bool tournee = false;  // refresh every community
  HorlogeDuHote::Duree sommeil{};
  friend bool operator==(const CycleDeReleve&, const CycleDeReleve&) = default;
};

// The cycle's decisions at `maintenant`; an instant ahead of it counts as
// not elapsed.
CycleDeReleve decider_du_cycle(const EtatDeReleve& etat, bool pret, bool fil, HorlogeDuHote::Instant maintenant);

// Whether the answer of "messages.directOuvert" says ready: an object whose
// "pret" is the boolean true.
bool direct_pret(const donnees::ValeurRequete& reponse);

boost::asio::awaitable<void> boucle_de_releve(std::weak_ptr<const ContexteDuCoeur> contexte);

}  // namespace orvath::bureau
