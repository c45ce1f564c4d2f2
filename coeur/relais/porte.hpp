#pragma once
// The gate of a relay client: at most four exchanges in flight, ordinary
// requests never holding more than three places, and waiting priority
// requests always let in before waiting ordinary ones.
//
// All copies of one client share one gate, from any thread. Counting and
// queueing happen under the mutex "porte"; the exchange itself runs outside
// it. A waiter that is abandoned (its coroutine dropped) is skipped by the
// next release, and a place granted to it is given back at once.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include <boost/asio/awaitable.hpp>

#include "coeur/fil/un_coup.hpp"

namespace orvath::coeur::relais {

inline constexpr std::size_t places_de_la_porte = 4;
inline constexpr std::size_t places_ordinaires = 3;

class PorteDuRelais;

// A held place; gives it back when dropped.
class PlaceALaPorte {
 public:
  PlaceALaPorte() = default;
  PlaceALaPorte(PlaceALaPorte&& autre) noexcept
      : porte_(std::move(autre.porte_)), ordinaire_(autre.ordinaire_) {}
  PlaceALaPorte& operator=(PlaceALaPorte&& autre) noexcept;
  ~PlaceALaPorte() { rendre(); }

  bool tenue() const noexcept { return porte_ != nullptr; }
  // Gives the place back; does nothing the second time.
  void rendre() noexcept;

 private:
  friend class PorteDuRelais;
  PlaceALaPorte(std::shared_ptr<PorteDuRelais> porte, bool ordinaire)
      : porte_(std::move(porte)), ordinaire_(ordinaire) {}
  std::shared_ptr<PorteDuRelais> porte_;
  bool ordinaire_ = false;
};

class PorteDuRelais : public std::enable_shared_from_this<PorteDuRelais> {
 public:
  // Takes a place, waiting in the request's own queue when none is free
  // for its class.
  boost::asio::awaitable<PlaceALaPorte> prendre_place(bool ordinaire);

  // Gives a place back and grants the freed places: first to waiting
  // priority requests, then to waiting ordinary ones.
  void liberer_place(bool ordinaire);

  // Counts, for tests and logs.
  std::size_t en_vol() const;
  std::size_t ordinaires_en_vol() const;

 private:
  // The releaser sends the granted place itself: when the waiter has left,
  // the rejected place is dropped and gives itself back at once (which is
  // why the lock may be taken again by the same thread).
  using Attente = fil::UnCoup<PlaceALaPorte>::Envoyeur;

  mutable std::recursive_mutex porte_;  // "porte"
  std::size_t en_vol_ = 0;
  std::size_t ordinaires_en_vol_ = 0;
  std::deque<Attente> file_prioritaire_;
  std::deque<Attente> file_ordinaire_;
};

}  // namespace orvath::coeur::relais
