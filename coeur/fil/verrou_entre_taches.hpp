#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include <boost/asio/awaitable.hpp>

#include "coeur/fil/erreur_fatale.hpp"
#include "coeur/fil/un_coup.hpp"

namespace orvath::coeur::fil {

// An asynchronous lock shared by tasks of different executors (each task of
// the core environment runs on a strand of its own): one holder at a time,
// waiters served in the order in which they asked, a wait that blocks no
// thread. Where `VerrouAsync` serves the tasks of one sequential executor
// without a mutex, this one takes a short mutex and hands the lock over
// through a one-shot channel, so each waiter must await on a sequential
// executor (see point_de_reveil.hpp).
//
//   VerrouEntreTaches verrou;
//   auto prise = verrou.prendre();
//   VerrouEntreTaches::Garde garde = co_await std::move(prise);
//   ...                               // held across waits
//   // dropping the guard passes the lock to the first waiter
//
// A waiter dropped while it waits (its task ended) is skipped; a waiter
// dropped after the lock reached it gives the lock on at once. Guards keep
// the lock's state alive, so a guard may outlive the lock object.
class VerrouEntreTaches {
  struct Etat;

 public:
  class Garde {
   public:
    Garde() = default;
    Garde(Garde&& autre) noexcept : etat_(std::move(autre.etat_)) {}
    Garde& operator=(Garde&& autre) noexcept {
      if (this != &autre) {
        rendre();
        etat_ = std::move(autre.etat_);
      }
      return *this;
    }
    ~Garde() { rendre(); }
    Garde(const Garde&) = delete;
    Garde& operator=(const Garde&) = delete;

    bool tenue() const noexcept { return etat_ != nullptr; }
    // Gives the lock up before the guard's end.
    void rendre() {
      if (auto etat = std::move(etat_)) Etat::passer(std::move(etat));
    }

   private:
    friend class VerrouEntreTaches;
    explicit Garde(std::shared_ptr<Etat> etat) : etat_(std::move(etat)) {}
    std::shared_ptr<Etat> etat_;
  };

  VerrouEntreTaches() : etat_(std::make_shared<Etat>()) {}
  VerrouEntreTaches(const VerrouEntreTaches&) = delete;
  VerrouEntreTaches& operator=(const VerrouEntreTaches&) = delete;

  // Awaits the lock. The request takes its place in the queue when the
  // returned operation first runs.
  boost::asio::awaitable<Garde> prendre() { return attendre(etat_); }

  // The lock at once when it is free and nobody waits; nothing otherwise.
  std::optional<Garde> essayer() {
    std::lock_guard garde(etat_->verrou);
    if (etat_->tenu) return std::nullopt;
    etat_->tenu = true;
    return Garde(etat_);
  }

 private:
  struct Etat {
    std::mutex verrou;
    bool tenu = false;
    std::deque<UnCoup<Garde>::Envoyeur> attentes;

    // Hands the lock to the first waiter still there, else frees it. The
    // send happens outside the mutex: a guard that comes back (its waiter
    // left) passes the lock on from its own end.
    static void passer(std::shared_ptr<Etat> etat) {
      std::optional<UnCoup<Garde>::Envoyeur> suivant;
      {
        std::lock_guard garde(etat->verrou);
        while (!etat->attentes.empty() && !suivant) {
          auto e = std::move(etat->attentes.front());
          etat->attentes.pop_front();
          if (!e.recepteur_parti()) suivant.emplace(std::move(e));
        }
        if (!suivant) {
          etat->tenu = false;
          return;
        }
      }
      // Still held: ownership travels with the guard.
      suivant->envoyer(Garde(std::move(etat)));
    }
  };

  static boost::asio::awaitable<Garde> attendre(std::shared_ptr<Etat> etat) {
    std::optional<UnCoup<Garde>::Recepteur> reception;
    {
      std::lock_guard garde(etat->verrou);
      if (!etat->tenu) {
        etat->tenu = true;
        co_return Garde(etat);
      }
      auto [envoi, recu] = UnCoup<Garde>::creer();
      etat->attentes.push_back(std::move(envoi));
      reception.emplace(std::move(recu));
    }
    auto operation = reception->recevoir();
    std::optional<Garde> obtenue = co_await std::move(operation);
    // A sender is dropped unsent only once its waiter has left.
    if (!obtenue) erreur_fatale("un verrou entre tâches", "la main s'est perdue");
    co_return std::move(*obtenue);
  }

  std::shared_ptr<Etat> etat_;
};

}  // namespace orvath::coeur::fil
