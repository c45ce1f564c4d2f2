#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "coeur/fil/point_de_reveil.hpp"

namespace orvath::coeur::fil {

// An unbounded first-in-first-out channel with many senders on any thread
// and one receiver that awaits items on its own runtime. Sends never wait.
// The receiver learns that the channel is closed once every sender is gone
// and no item is left; senders learn that it is closed once the receiver is
// gone (their items then come back to them).
template <class T>
class CanalAsync {
  struct Etat : PointDeReveil {
    std::deque<T> file;
    std::size_t envoyeurs = 1;
    bool recepteur_present = true;
  };

 public:
  class Envoyeur;
  class Recepteur;

  static std::pair<Envoyeur, Recepteur> creer() {
    auto etat = std::make_shared<Etat>();
    return {Envoyeur(etat), Recepteur(std::move(etat))};
  }

  class Envoyeur {
   public:
    Envoyeur() = default;
    Envoyeur(const Envoyeur& autre) : etat_(autre.etat_) {
      if (etat_) {
        std::lock_guard garde(etat_->verrou());
        ++etat_->envoyeurs;
      }
    }
    Envoyeur(Envoyeur&& autre) noexcept : etat_(std::move(autre.etat_)) {}
    Envoyeur& operator=(Envoyeur autre) noexcept {
      std::swap(etat_, autre.etat_);
      return *this;
    }
    ~Envoyeur() { lacher(); }

    // Queues the item and wakes the receiver if it waits. When the receiver
    // is gone the item comes back.
    std::optional<T> envoyer(T valeur) const {
      if (!etat_) return std::optional<T>(std::move(valeur));
      std::lock_guard garde(etat_->verrou());
      if (!etat_->recepteur_present) return std::optional<T>(std::move(valeur));
      etat_->file.push_back(std::move(valeur));
      etat_->reveiller_sous_verrou();
      return std::nullopt;
    }

    bool valide() const noexcept { return etat_ != nullptr; }

    void lacher() {
      if (!etat_) return;
      {
        std::lock_guard garde(etat_->verrou());
        if (--etat_->envoyeurs == 0) etat_->reveiller_sous_verrou();
      }
      etat_.reset();
    }

   private:
    friend class CanalAsync;
    explicit Envoyeur(std::shared_ptr<Etat> etat) : etat_(std::move(etat)) {}
    std::shared_ptr<Etat> etat_;
  };

  class Recepteur {
   public:
    Recepteur() = default;
    Recepteur(Recepteur&&) noexcept = default;
    Recepteur& operator=(Recepteur&& autre) noexcept {
      if (this != &autre) {
        fermer();
        etat_ = std::move(autre.etat_);
      }
      return *this;
    }
    ~Recepteur() { fermer(); }

    // Awaits the next item; nothing once the channel is closed. An item
    // already queued is taken without suspending. The receiver must outlive
    // the returned operation.
    boost::asio::awaitable<std::optional<T>> recevoir() {
      auto etat = etat_;
      co_await etat->attendre_que([&] { return !etat->file.empty() || etat->envoyeurs == 0; });
      co_return essayer();
    }

    std::optional<T> essayer() {
      std::lock_guard garde(etat_->verrou());
      if (etat_->file.empty()) return std::nullopt;
      std::optional<T> valeur(std::move(etat_->file.front()));
      etat_->file.pop_front();
      return valeur;
    }

    bool valide() const noexcept { return etat_ != nullptr; }

    // Closes the channel for the senders and drops the queued items.
    void fermer() {
      if (!etat_) return;
      std::deque<T> restes;
      {
        std::lock_guard garde(etat_->verrou());
        etat_->recepteur_present = false;
        restes.swap(etat_->file);
      }
      etat_.reset();
    }

   private:
    friend class CanalAsync;
    explicit Recepteur(std::shared_ptr<Etat> etat) : etat_(std::move(etat)) {}
    std::shared_ptr<Etat> etat_;
  };
};

}  // namespace orvath::coeur::fil
