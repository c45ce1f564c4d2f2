#pragma once

// A state shared between its owner and the synced domain that exports and
// imports it, behind one mutual-exclusion lock that carries a "poisoned"
// mark: when a thread fails (an exception leaves the work) while holding
// the lock, the mark is set on release and every later holder is refused,
// since the state may have been left half changed.
//
// `avec` waits for the lock; `essayer` does not wait. Both run the work
// with the state and give its result, or nothing when the lock is
// poisoned (or, for `essayer`, held by someone else, the calling thread
// included: a nested attempt is refused rather than relocking). Neither ever throws
// for a poisoned lock; an exception of the work itself passes through
// after the mark is set. `avec` must not be called again from within a
// work (the lock is not recursive).

#include <atomic>
#include <mutex>
#include <thread>
#include <optional>
#include <type_traits>
#include <utility>

namespace orvath::coeur::commun {

template <typename Etat>
class EtatVerrouille {
 public:
  EtatVerrouille() = default;
  explicit EtatVerrouille(Etat etat) : etat_(std::move(etat)) {}
  EtatVerrouille(const EtatVerrouille&) = delete;
  EtatVerrouille& operator=(const EtatVerrouille&) = delete;

  template <typename Travail>
  auto avec(Travail&& travail) {
    std::unique_lock verrou(mutex_);
    return executer(std::forward<Travail>(travail));
  }

  template <typename Travail>
  auto essayer(Travail&& travail) {
    using R = Resultat<Travail>;
    if (proprietaire_.load() == std::this_thread::get_id()) return R{};
    std::unique_lock verrou(mutex_, std::try_to_lock);
    if (!verrou.owns_lock()) return R{};
    return executer(std::forward<Travail>(travail));
  }

  bool empoisonne() const {
    std::lock_guard verrou(mutex_);
    return empoisonne_;
  }

 private:
  template <typename Travail>
  using Valeur = std::invoke_result_t<Travail, Etat&>;
  // `bool` for a work that gives nothing: whether it ran.
  template <typename Travail>
  using Resultat = std::conditional_t<std::is_void_v<Valeur<Travail>>, bool,
                                      std::optional<Valeur<Travail>>>;

  // Runs the work with the lock held by the caller.
  template <typename Travail>
  Resultat<Travail> executer(Travail&& travail) {
    if (empoisonne_) return Resultat<Travail>{};
    struct Proprietaire {
      std::atomic<std::thread::id>& p;
      explicit Proprietaire(std::atomic<std::thread::id>& q) : p(q) {
        p.store(std::this_thread::get_id());
      }
      ~Proprietaire() { p.store(std::thread::id{}); }
    } proprietaire(proprietaire_);
    try {
      if constexpr (std::is_void_v<Valeur<Travail>>) {
        std::forward<Travail>(travail)(etat_);
        return true;
      } else {
        return Resultat<Travail>(std::forward<Travail>(travail)(etat_));
      }
    } catch (...) {
      empoisonne_ = true;
      throw;
    }
  }

  mutable std::mutex mutex_;
  // The thread running a work under the lock, if any.
  std::atomic<std::thread::id> proprietaire_{};
  bool empoisonne_ = false;
  Etat etat_{};
};

}  // namespace orvath::coeur::commun
