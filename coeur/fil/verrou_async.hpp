#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "coeur/fil/executeur_sequentiel.hpp"

namespace orvath::coeur::fil {

// An asynchronous lock over a value: one holder at a time, waiters served in
// the order in which they asked (no waiter is overtaken, not even by a
// `essayer` made while others wait). A holder gives the lock back by dropping
// its guard; the lock then passes straight to the first waiter.
//
// Every use happens on one sequential executor (the master thread's): the
// lock itself takes no mutex. Checked for waits in debug and sanitizer
// builds. Guards keep the lock's state alive.
template <class T>
class VerrouAsync {
  struct Attente;

  struct Etat {
    T valeur;
    bool tenu = false;
    Attente* premiere = nullptr;
    Attente* derniere = nullptr;

    template <class... A>
    explicit Etat(A&&... a) : valeur(std::forward<A>(a)...) {}

    void inscrire(Attente* a) {
      a->precedente = derniere;
      a->suivante = nullptr;
      if (derniere) derniere->suivante = a; else premiere = a;
      derniere = a;
      a->inscrite = true;
    }
    void desinscrire(Attente* a) {
      if (!a->inscrite) return;
      if (a->precedente) a->precedente->suivante = a->suivante; else premiere = a->suivante;
      if (a->suivante) a->suivante->precedente = a->precedente; else derniere = a->precedente;
      a->inscrite = false;
    }
    // Gives the lock up: to the first waiter if there is one, else free.
    void rendre() {
      if (Attente* a = premiere) {
        desinscrire(a);
        a->accordee = true;  // `tenu` stays true: ownership moves to it
        a->minuterie.cancel();
      } else {
        tenu = false;
      }
    }
  };

  // A waiter, living in the waiting coroutine's frame.
  struct Attente {
    Etat& etat;
    boost::asio::steady_timer minuterie;
    Attente* precedente = nullptr;
    Attente* suivante = nullptr;
    bool inscrite = false;
    bool accordee = false;
    bool prise = false;  // the guard has been handed out

    Attente(Etat& e, boost::asio::any_io_executor ex, boost::asio::steady_timer::time_point limite)
        : etat(e), minuterie(std::move(ex), limite) {}
    ~Attente() {
      etat.desinscrire(this);
      // Granted but dropped before it could take the lock: pass it on.
      if (accordee && !prise) etat.rendre();
    }
  };

 public:
  class Garde {
   public:
    Garde() = default;
    Garde(Garde&&) noexcept = default;
    Garde& operator=(Garde&& autre) noexcept {
      if (this != &autre) {
        liberer();
        etat_ = std::move(autre.etat_);
      }
      return *this;
    }
    ~Garde() { liberer(); }

    T& operator*() const noexcept { return etat_->valeur; }
    T* operator->() const noexcept { return &etat_->valeur; }
    explicit operator bool() const noexcept { return etat_ != nullptr; }

    void liberer() {
      if (auto etat = std::move(etat_)) etat->rendre();
    }

   private:
    friend class VerrouAsync;
    explicit Garde(std::shared_ptr<Etat> etat) : etat_(std::move(etat)) {}
    std::shared_ptr<Etat> etat_;
  };

  template <class... A>
  explicit VerrouAsync(A&&... a) : etat_(std::make_shared<Etat>(std::forward<A>(a)...)) {}

  // Takes the lock without waiting, when it is free and nobody waits.
  std::optional<Garde> essayer() {
    if (etat_->tenu || etat_->premiere) return std::nullopt;
    etat_->tenu = true;
    return Garde(etat_);
  }

  // Waits for the lock, in turn.
  boost::asio::awaitable<Garde> verrouiller() {
    auto garde = co_await attendre(boost::asio::steady_timer::time_point::max());
    co_return std::move(*garde);
  }

  // Waits for the lock at most `delai`; nothing when the time runs out first.
  boost::asio::awaitable<std::optional<Garde>> verrouiller_avant(std::chrono::steady_clock::duration delai) {
    return attendre(std::chrono::steady_clock::now() + delai);
  }

  bool tenu() const noexcept { return etat_->tenu; }

 private:
  boost::asio::awaitable<std::optional<Garde>> attendre(boost::asio::steady_timer::time_point limite) {
    auto etat = etat_;
    if (auto garde = essayer()) co_return garde;
    auto executeur = co_await boost::asio::this_coro::executor;
    exiger_un_executeur_sequentiel(executeur, "VerrouAsync::verrouiller");
    Attente attente(*etat, executeur, limite);
    etat->inscrire(&attente);
    boost::system::error_code erreur;
    co_await attente.minuterie.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, erreur));
    if (attente.accordee) {
      attente.prise = true;
      co_return Garde(etat);
    }
    etat->desinscrire(&attente);
    co_return std::nullopt;
  }

  std::shared_ptr<Etat> etat_;
};

}  // namespace orvath::coeur::fil
