#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "coeur/fil/point_de_reveil.hpp"

namespace orvath::coeur::fil {

// A one-shot channel between threads: one value, sent once from any thread,
// awaited by one coroutine on its own runtime.
//
// - When the sending side is dropped without a value, the receiver gets
//   nothing (std::nullopt): the answer will never come.
// - When the receiving side is dropped (the awaiting coroutine itself was
//   dropped, or `recevoir` was never awaited), a later send is discarded and
//   the sender can see that its waiter left.
template <class T>
class UnCoup {
  struct Etat : PointDeReveil {
    std::optional<T> valeur;
    bool envoyeur_present = true;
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
    Envoyeur(Envoyeur&&) noexcept = default;
    Envoyeur& operator=(Envoyeur&& autre) noexcept {
      if (this != &autre) {
        lacher();
        etat_ = std::move(autre.etat_);
      }
      return *this;
    }
    ~Envoyeur() { lacher(); }

    // Hands the value over; false (the value is dropped) when the receiver
    // has left. The sender is used up either way.
    bool envoyer(T valeur) {
      if (!etat_) return false;
      auto etat = std::move(etat_);
      std::optional<T> rejete;
      {
        std::lock_guard garde(etat->verrou());
        etat->envoyeur_present = false;
        if (!etat->recepteur_present) {
          rejete.emplace(std::move(valeur));
        } else {
          etat->valeur.emplace(std::move(valeur));
          etat->reveiller_sous_verrou();
        }
      }
      return !rejete.has_value();
    }

    // True once the receiving side is gone: nobody waits for the value.
    bool recepteur_parti() const {
      if (!etat_) return true;
      std::lock_guard garde(etat_->verrou());
      return !etat_->recepteur_present;
    }

    bool valide() const noexcept { return etat_ != nullptr; }

   private:
    friend class UnCoup;
    explicit Envoyeur(std::shared_ptr<Etat> etat) : etat_(std::move(etat)) {}
    void lacher() {
      if (!etat_) return;
      {
        std::lock_guard garde(etat_->verrou());
        etat_->envoyeur_present = false;
        etat_->reveiller_sous_verrou();
      }
      etat_.reset();
    }
    std::shared_ptr<Etat> etat_;
  };

  class Recepteur {
   public:
    Recepteur() = default;
    Recepteur(Recepteur&&) noexcept = default;
    Recepteur& operator=(Recepteur&& autre) noexcept {
      if (this != &autre) {
        partir(std::move(etat_));
        etat_ = std::move(autre.etat_);
      }
      return *this;
    }
    ~Recepteur() { partir(std::move(etat_)); }

    // Awaits the value; nothing when the sender was dropped without one.
    // The receiver moves into the returned operation: dropping that
    // operation before it completes counts as the receiver leaving.
    boost::asio::awaitable<std::optional<T>> recevoir() { return attendre(std::move(etat_)); }

    // The value if it is already there, without waiting.
    std::optional<T> essayer() {
      if (!etat_) return std::nullopt;
      std::lock_guard garde(etat_->verrou());
      return std::exchange(etat_->valeur, std::nullopt);
    }

    bool valide() const noexcept { return etat_ != nullptr; }

   private:
    friend class UnCoup;
    explicit Recepteur(std::shared_ptr<Etat> etat) : etat_(std::move(etat)) {}

    struct Depart {
      std::shared_ptr<Etat>& etat;
      ~Depart() { partir(std::move(etat)); }
    };

    static void partir(std::shared_ptr<Etat> etat) {
      if (!etat) return;
      std::optional<T> reste;
      {
        std::lock_guard garde(etat->verrou());
        etat->recepteur_present = false;
        reste.swap(etat->valeur);
      }
      // A value nobody will read is dropped outside the lock.
    }

    static boost::asio::awaitable<std::optional<T>> attendre(std::shared_ptr<Etat> etat) {
      if (!etat) co_return std::nullopt;
      Depart depart{etat};
      co_await etat->attendre_que([&] { return etat->valeur.has_value() || !etat->envoyeur_present; });
      std::optional<T> valeur;
      {
        std::lock_guard garde(etat->verrou());
        valeur.swap(etat->valeur);
      }
      co_return valeur;
    }

    std::shared_ptr<Etat> etat_;
  };
};

// A one-shot signal that carries no value.
using Signal = UnCoup<std::monostate>;

}  // namespace orvath::coeur::fil
