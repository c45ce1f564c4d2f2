// The engine's application driver: hands every opened envelope to the
// messaging state's reception, keeps those held back to offer them again,
// and records the identifiers of new messages.
//
// Held-back envelopes are capped per sender: a pending contact or a member
// of a group not yet known could otherwise fill the device's memory with
// envelopes that are never applied. Beyond the cap, a sender's newest
// envelope is dropped with a journal line. A held envelope is dropped once
// it has waited more than 30 days.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "coeur/app/messagerie/reception_de_compte.hpp"

namespace orvath::coeur::messagerie {

inline constexpr double attente_max = 2592000.0;  // 30 days, in seconds
inline constexpr std::size_t differes_par_expediteur_max = 256;

class PiloteDApplication {
 public:
  explicit PiloteDApplication(std::function<void(std::string)> journal = {},
                              std::size_t max_par_expediteur = differes_par_expediteur_max)
      : journal_(std::move(journal)), max_par_expediteur_(max_par_expediteur) {}

  // Offers the held envelopes again (oldest first), then the new ones, in
  // order; `maintenant` in seconds since 2001-01-01. The identifiers of new
  // messages go to the state with `ajouter_identifiants` and are answered.
  std::vector<Identifiant16> appliquer_enveloppes_ouvertes(
      EtatMessagerie& etat, std::vector<protocole::EnveloppeOuverte> nouvelles, double maintenant);

  std::size_t en_attente() const noexcept { return differees_.size(); }

 private:
  struct Differee {
    protocole::EnveloppeOuverte enveloppe;
    double depuis = 0;
  };
  std::size_t attente_de(const Octets& expediteur) const;
  void journaliser(std::string ligne) const {
    if (journal_) journal_(std::move(ligne));
  }

  std::function<void(std::string)> journal_;
  std::size_t max_par_expediteur_;
  std::deque<Differee> differees_;
};

}  // namespace orvath::coeur::messagerie
