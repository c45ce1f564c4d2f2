#pragma once
// A "communaute" notice of the direct connection, read from its JSON
// object: which community changed and how.

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "donnees/requete/valeur_requete.hpp"
#include "protocole/canon.hpp"

namespace orvath::coeur::relais {

struct EvenementCommunaute {
  // The community's state changed; `membre` names the member concerned
  // when the notice gave one.
  struct Etat {
    std::optional<std::array<std::uint8_t, 32>> membre;
    friend bool operator==(const Etat&, const Etat&) = default;
  };
  // New activities are waiting.
  struct Activites {
    friend bool operator==(const Activites&, const Activites&) = default;
  };
  // A voice-room notice, carried as its bytes.
  struct Vocal {
    protocole::Octets octets;
    friend bool operator==(const Vocal&, const Vocal&) = default;
  };
  // A new message in a room at `ordre`, with the event itself when the
  // notice carried it whole.
  struct Salon {
    protocole::Octets salon;
    std::int64_t ordre = 0;
    std::optional<donnees::ValeurRequete> evenement;
    friend bool operator==(const Salon&, const Salon&) = default;
  };
  // A private message at `ordre`.
  struct Prive {
    std::int64_t ordre = 0;
    friend bool operator==(const Prive&, const Prive&) = default;
  };

  protocole::Identifiant16 communaute{};
  std::variant<Etat, Activites, Vocal, Salon, Prive> genre;

  friend bool operator==(const EvenementCommunaute&, const EvenementCommunaute&) = default;
};

// Reads the notice: "communaute" must be Base64 of exactly 16 bytes; then
// the first form that applies, in this order: "etat" true, "activites"
// true, "vocal" a Base64 text, "salon" a Base64 text with an integer
// "ordre", "prive" an integer. Nothing when no form applies.
std::optional<EvenementCommunaute> lire_evenement_communaute(const donnees::ValeurRequete& notice);

}  // namespace orvath::coeur::relais
