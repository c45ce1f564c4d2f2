#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace orvath::coeur::fil {

// A plain first-in-first-out channel between threads, without bound, with
// any number of senders and one receiving side. The receiver blocks its
// thread. The channel closes for the receiver when every sender is gone and
// no item is left; it closes for the senders when the receiver is gone.
template <class T>
class CanalBloquant {
  struct Etat {
    std::mutex verrou;
    std::condition_variable arrivee;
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

  // Sending side; copies keep the channel open.
  class Envoyeur {
   public:
    Envoyeur() = default;
    Envoyeur(const Envoyeur& autre) : etat_(autre.etat_) {
      if (etat_) {
        std::lock_guard garde(etat_->verrou);
        ++etat_->envoyeurs;
      }
    }
    Envoyeur(Envoyeur&& autre) noexcept : etat_(std::move(autre.etat_)) {}
    Envoyeur& operator=(Envoyeur autre) noexcept {
      std::swap(etat_, autre.etat_);
      return *this;
    }
    ~Envoyeur() { lacher(); }

    // Queues the item. When the receiver is gone the item comes back.
    std::optional<T> envoyer(T valeur) const {
      if (!etat_) return std::optional<T>(std::move(valeur));
      {
        std::lock_guard garde(etat_->verrou);
        if (!etat_->recepteur_present) return std::optional<T>(std::move(valeur));
        etat_->file.push_back(std::move(valeur));
      }
      etat_->arrivee.notify_one();
      return std::nullopt;
    }

    bool recepteur_present() const {
      if (!etat_) return false;
      std::lock_guard garde(etat_->verrou);
      return etat_->recepteur_present;
    }

    bool valide() const noexcept { return etat_ != nullptr; }

    // Drops this sender now (the same as destroying it).
    void lacher() {
      if (!etat_) return;
      bool dernier = false;
      {
        std::lock_guard garde(etat_->verrou);
        dernier = --etat_->envoyeurs == 0;
      }
      if (dernier) etat_->arrivee.notify_all();
      etat_.reset();
    }

   private:
    friend class CanalBloquant;
    explicit Envoyeur(std::shared_ptr<Etat> etat) : etat_(std::move(etat)) {}
    std::shared_ptr<Etat> etat_;
  };

  // Receiving side; one owner.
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

    // Blocks until an item arrives; nothing once every sender is gone and
    // the queue is empty.
    std::optional<T> recevoir() {
      std::unique_lock garde(etat_->verrou);
      etat_->arrivee.wait(garde, [&] { return !etat_->file.empty() || etat_->envoyeurs == 0; });
      return prendre(garde);
    }

    // As `recevoir`, but gives up at `limite`. The second member tells
    // whether the channel is closed (every sender gone, queue empty).
    template <class Horloge, class Duree>
    std::pair<std::optional<T>, bool> recevoir_jusqu_a(
        std::chrono::time_point<Horloge, Duree> limite) {
      std::unique_lock garde(etat_->verrou);
      etat_->arrivee.wait_until(garde, limite,
                                [&] { return !etat_->file.empty() || etat_->envoyeurs == 0; });
      const bool ferme = etat_->file.empty() && etat_->envoyeurs == 0;
      return {prendre(garde), ferme};
    }

    std::optional<T> essayer() {
      std::unique_lock garde(etat_->verrou);
      return prendre(garde);
    }

    bool valide() const noexcept { return etat_ != nullptr; }

    // Closes the channel for the senders; items still queued are dropped.
    void fermer() {
      if (!etat_) return;
      std::deque<T> restes;
      {
        std::lock_guard garde(etat_->verrou);
        etat_->recepteur_present = false;
        restes.swap(etat_->file);
      }
      etat_.reset();
      // `restes` is dropped here, outside the lock: dropping an item may
      // drop senders of this very channel.
    }

   private:
    friend class CanalBloquant;
    explicit Recepteur(std::shared_ptr<Etat> etat) : etat_(std::move(etat)) {}
    std::optional<T> prendre(std::unique_lock<std::mutex>&) {
      if (etat_->file.empty()) return std::nullopt;
      std::optional<T> valeur(std::move(etat_->file.front()));
      etat_->file.pop_front();
      return valeur;
    }
    std::shared_ptr<Etat> etat_;
  };
};

}  // namespace orvath::coeur::fil
