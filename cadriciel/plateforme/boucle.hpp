#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "cadriciel/plateforme/erreur.hpp"

namespace orvath::cadriciel::plateforme {

using Instant = std::chrono::steady_clock::time_point;
using Horloge = std::function<Instant()>;

// Identifies a timer for its cancellation. Identifiers are never reused.
using IdMinuterie = std::uint64_t;

// The event loop of the GUI thread: waits on the descriptors it is given
// (the display server's connection), on its timers and on a wake-up channel
// through which other threads post work.
//
// Everything except `publier` and `arreter` belongs to the thread that runs
// the loop. Timers fire in the order of their deadlines; timers with the
// same deadline fire in the order they were set. Posted tasks run in the
// order they were posted, before the timers of the same turn.
class Boucle {
 public:
  // The clock gives the monotonic time the timers are measured against;
  // tests hand a manual one.
  static std::expected<std::unique_ptr<Boucle>, Erreur> creer(Horloge horloge = {});
  ~Boucle();
  Boucle(const Boucle&) = delete;
  Boucle& operator=(const Boucle&) = delete;

  // Thread-safe: queues a task for the loop's thread and wakes it.
  void publier(std::function<void()> tache);
  // Thread-safe: `executer` returns after the current turn.
  void arreter();

  // Runs `action` once `delai` has passed on the loop's clock.
  IdMinuterie minuterie(std::chrono::nanoseconds delai, std::function<void()> action);
  // Drops a timer that has not fired; false when there was none to drop.
  bool annuler(IdMinuterie id);

  // Calls `pret` on the loop's thread whenever `descripteur` can be read.
  void surveiller(int descripteur, std::function<void()> pret);
  void ne_plus_surveiller(int descripteur);
  // Called before every wait: an X connection drains the events its library
  // already read and flushes its requests there.
  void avant_attente(std::function<void()> action);

  // Turns until `arreter`.
  void executer();
  // One turn: waits at most `attente_max` (none: until something happens)
  // for a descriptor, a timer or a posted task, then runs what is ready.
  void tourner(std::optional<std::chrono::nanoseconds> attente_max);
  // Runs what is ready now without waiting.
  void tourner_sans_attendre() { tourner(std::chrono::nanoseconds{0}); }

  Instant maintenant() const { return horloge_(); }
  std::size_t minuteries_en_attente() const { return minuteries_.size(); }
  std::optional<Instant> prochaine_echeance() const;
  // A posted task waits, or a timer is due.
  bool travail_pret() const;

 private:
  explicit Boucle(Horloge horloge, int eveil);
  void vider_eveil();
  void executer_publiees();
  void executer_minuteries_echues();

  Horloge horloge_;
  int eveil_;  // eventfd written by other threads
  mutable std::mutex verrou_;
  std::vector<std::function<void()>> publiees_;
  bool arret_demande_ = false;  // under verrou_

  struct Surveillance {
    int descripteur;
    std::function<void()> pret;
  };
  std::vector<Surveillance> surveillances_;
  std::vector<std::function<void()>> avant_attente_;

  IdMinuterie prochain_id_ = 1;
  // Keyed by (deadline, id): ids grow, so equal deadlines keep their order.
  std::map<std::pair<Instant, IdMinuterie>, std::function<void()>> minuteries_;
  std::map<IdMinuterie, Instant> echeances_;
};

}  // namespace orvath::cadriciel::plateforme
