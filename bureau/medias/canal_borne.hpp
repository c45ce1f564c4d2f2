#pragma once

// A first-in-first-out channel between threads holding at most `capacite`
// items: a sender blocks while it is full, the receiver while it is empty.
// It closes for the receiver when every sender is gone and nothing is left,
// and for the senders when the receiver is gone (a blocked sender wakes
// then and gets its item back).
//
//   auto [envoi, reception] = CanalBorne<ImageVideo>::creer(4);
//   std::thread([e = std::move(envoi)] { while (e.envoyer(produire())) {} });
//   while (auto image = reception.recevoir()) montrer(*image);

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace orvath::bureau::medias {

template <class T>
class CanalBorne {
  struct Etat {
    std::mutex verrou;
    std::condition_variable changement;
    std::deque<T> file;
    std::size_t capacite = 1;
    std::size_t envoyeurs = 1;
    bool recepteur_present = true;
  };

 public:
  class Envoyeur {
   public:
    Envoyeur() = default;
    explicit Envoyeur(std::shared_ptr<Etat> e) : etat_(std::move(e)) {}
    Envoyeur(Envoyeur&&) noexcept = default;
    Envoyeur& operator=(Envoyeur&& autre) noexcept {
      if (this != &autre) {
        lacher();
        etat_ = std::move(autre.etat_);
      }
      return *this;
    }
    ~Envoyeur() { lacher(); }

    // Waits for room; false (the item dropped) once the receiver is gone.
    bool envoyer(T valeur) const {
      if (!etat_) return false;
      std::unique_lock garde(etat_->verrou);
      etat_->changement.wait(garde, [&] { return !etat_->recepteur_present || etat_->file.size() < etat_->capacite; });
      if (!etat_->recepteur_present) return false;
      etat_->file.push_back(std::move(valeur));
      etat_->changement.notify_all();
      return true;
    }
    bool recepteur_parti() const {
      if (!etat_) return true;
      std::lock_guard garde(etat_->verrou);
      return !etat_->recepteur_present;
    }

   private:
    // The state is held by a local that outlives the lock: dropping the last
    // reference inside the guard would unlock a freed mutex.
    void lacher() {
      if (!etat_) return;
      const auto etat = std::move(etat_);
      std::lock_guard garde(etat->verrou);
      --etat->envoyeurs;
      etat->changement.notify_all();
    }
    std::shared_ptr<Etat> etat_;
  };

  class Recepteur {
   public:
    Recepteur() = default;
    explicit Recepteur(std::shared_ptr<Etat> e) : etat_(std::move(e)) {}
    Recepteur(Recepteur&&) noexcept = default;
    Recepteur& operator=(Recepteur&& autre) noexcept {
      if (this != &autre) {
        lacher();
        etat_ = std::move(autre.etat_);
      }
      return *this;
    }
    ~Recepteur() { lacher(); }

    // The next item; none once the channel is closed and empty.
    std::optional<T> recevoir() const { return recevoir_jusqu_a(std::chrono::steady_clock::time_point::max()); }
    // The same, giving up at the deadline (monotonic clock).
    std::optional<T> recevoir_jusqu_a(std::chrono::steady_clock::time_point limite) const {
      if (!etat_) return std::nullopt;
      std::unique_lock garde(etat_->verrou);
      const auto pret = [&] { return !etat_->file.empty() || etat_->envoyeurs == 0; };
      if (limite == std::chrono::steady_clock::time_point::max()) etat_->changement.wait(garde, pret);
      else if (!etat_->changement.wait_until(garde, limite, pret)) return std::nullopt;
      return prendre();
    }
    // Without waiting.
    std::optional<T> essayer() const {
      if (!etat_) return std::nullopt;
      std::lock_guard garde(etat_->verrou);
      return prendre();
    }
    // Closed: no sender left and nothing waiting.
    bool ferme() const {
      if (!etat_) return true;
      std::lock_guard garde(etat_->verrou);
      return etat_->envoyeurs == 0 && etat_->file.empty();
    }
    std::size_t en_attente() const {
      if (!etat_) return 0;
      std::lock_guard garde(etat_->verrou);
      return etat_->file.size();
    }

   private:
    std::optional<T> prendre() const {
      if (etat_->file.empty()) return std::nullopt;
      T valeur = std::move(etat_->file.front());
      etat_->file.pop_front();
      etat_->changement.notify_all();
      return valeur;
    }
    // As the sender's: the state outlives the lock.
    void lacher() {
      if (!etat_) return;
      const auto etat = std::move(etat_);
      std::lock_guard garde(etat->verrou);
      etat->recepteur_present = false;
      etat->file.clear();
      etat->changement.notify_all();
    }
    std::shared_ptr<Etat> etat_;
  };

  static std::pair<Envoyeur, Recepteur> creer(std::size_t capacite = 16) {
    auto etat = std::make_shared<Etat>();
    etat->capacite = capacite == 0 ? 1 : capacite;
    return {Envoyeur(etat), Recepteur(etat)};
  }
};

}  // namespace orvath::bureau::medias
