#pragma once
// The sample mode's time and its one thread.
//
// `HorlogeExemple` is the clock every sample service reads: a monotonic
// instant for the waits, and the wall clock in seconds and milliseconds
// since 1970 for dates. The system's reads the real clocks; tests give one
// whose time moves only when they say, and every wait on it then ends only
// when the test moves it.
//
// `MinuterieExemple` is the sample thread "exemple": it runs a beat once a
// second (the sample's life: typing, expiry, presence) and the delayed
// tasks of the sample services (the canned reply, a call that connects, a
// background answer that comes later), in the order of their due instants
// and, for equal instants, of their planning. Tasks run on that thread
// without any lock of the timer held.
//
//   auto m = MinuterieExemple::creer(horloge_systeme_exemple());
//   m->lancer([etat = std::weak_ptr(etat)] { return !etat.expired(); });
//   m->planifier(std::chrono::milliseconds(1200), [] { ... });
//
// The thread ends at the first beat that answers false; the tasks still
// planned are then dropped, and a task planned later is dropped at once.
// `planifier` is callable from any thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

namespace orvath::bureau::exemple {

class HorlogeExemple {
 public:
  using Instant = std::chrono::steady_clock::time_point;
  using Duree = std::chrono::steady_clock::duration;

  virtual ~HorlogeExemple() = default;
  virtual Instant maintenant() const = 0;
  // The wall clock: whole seconds since 1970 UTC (truncated), and
  // milliseconds.
  virtual std::int64_t secondes_unix() const = 0;
  virtual std::int64_t millisecondes_unix() const = 0;
  // Waits on `cv`, `verrou` held, until it is notified or `echeance` has
  // come on this clock (a wake-up may come earlier; the caller checks).
  virtual void attendre(std::unique_lock<std::mutex>& verrou, std::condition_variable& cv,
                        Instant echeance) const = 0;
  // `reveil` runs whenever this clock's time jumps (a test clock moved);
  // the system clock never calls it. Kept weakly.
  virtual void abonner(std::weak_ptr<std::function<void()>> reveil) const;
};

std::shared_ptr<const HorlogeExemple> horloge_systeme_exemple();

class MinuterieExemple : public std::enable_shared_from_this<MinuterieExemple> {
 public:
  using Duree = HorlogeExemple::Duree;
  using Tache = std::move_only_function<void()>;

  static std::shared_ptr<MinuterieExemple> creer(std::shared_ptr<const HorlogeExemple> horloge);

  const HorlogeExemple& horloge() const { return *horloge_; }
  std::shared_ptr<const HorlogeExemple> horloge_partagee() const { return horloge_; }

  // Starts the thread "exemple" with its beat, first run one second after
  // the start; the system's error when the thread cannot be created.
  std::expected<void, std::error_code> lancer(std::move_only_function<bool()> battement);

  // Runs `tache` on the sample thread once `delai` has passed.
  void planifier(Duree delai, Tache tache);

  // For tests: waits until every beat and task due at the clock's current
  // time has run and the thread waits again; false after `delai`, or when
  // the thread has ended.
  bool attendre_le_repos(std::chrono::milliseconds delai);
  // Whether the thread has ended.
  bool terminee() const;

  MinuterieExemple(std::shared_ptr<const HorlogeExemple> horloge);

 private:
  struct Planifiee {
    std::uint64_t rang = 0;
    std::move_only_function<bool()> battement;  // a beat when set
    Tache tache;
  };
  using Cle = std::pair<HorlogeExemple::Instant, std::uint64_t>;

  void boucle();

  std::shared_ptr<const HorlogeExemple> horloge_;
  mutable std::mutex verrou_;
  std::condition_variable reveil_;
  std::condition_variable repos_;
  std::map<Cle, Planifiee> taches_;
  std::uint64_t rang_ = 0;
  bool en_attente_ = false;
  bool finie_ = false;
  std::shared_ptr<std::function<void()>> abonnement_;
};

}  // namespace orvath::bureau::exemple
