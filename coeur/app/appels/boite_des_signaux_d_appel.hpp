// The inbox of call signals that the messaging reception fills and the call
// service reads on its own schedule.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>

#include "protocole/canon.hpp"
#include "protocole/compte.hpp"

namespace orvath::coeur::appels {

struct SignalDAppel {
  protocole::MessageDeCompte contenu;
  protocole::Octets identite;      // sender identity
  protocole::Octets appareil;      // sender device
  protocole::Identifiant16 conversation{};
  bool de_mes_appareils = false;
};

inline constexpr std::size_t signaux_d_appel_max = 256;

class BoiteDesSignauxDAppel {
 public:
  // `reveiller` wakes the call service; it may be empty until the service
  // starts.
  explicit BoiteDesSignauxDAppel(std::function<void()> reveiller = {})
      : reveiller_(std::move(reveiller)) {}

  void brancher_reveil(std::function<void()> reveiller) { reveiller_ = std::move(reveiller); }

  // Appends while the inbox holds at most 255 entries (the 257th pending
  // signal is dropped) and wakes the call service in both cases. True when
  // the signal was kept.
  bool ajouter(SignalDAppel signal);

  // Takes every pending signal, oldest first.
  std::deque<SignalDAppel> prendre_tout();

  std::size_t taille() const noexcept { return signaux_.size(); }

 private:
  std::deque<SignalDAppel> signaux_;
  std::function<void()> reveiller_;
};

}  // namespace orvath::coeur::appels
