// A new record of the send queue: the account message to send and its
// attempt state.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "protocole/canon.hpp"
#include "protocole/compte.hpp"

namespace orvath::coeur::messagerie {

// What the queue knows of the attempts so far; empty for a new record.
struct EtatDesTentatives {
  std::uint32_t tentatives = 0;
  std::vector<protocole::Octets> appareils_atteints;  // identity || device
  friend bool operator==(const EtatDesTentatives&, const EtatDesTentatives&) = default;
};

struct EnvoiEnAttente {
  protocole::MessageDeCompte contenu;
  EtatDesTentatives tentatives;
  friend bool operator==(const EnvoiEnAttente&, const EnvoiEnAttente&) = default;
};

// A record with a fresh random 16-byte `id` (from the calling thread's
// source), `creation` = `maintenant_ms`, empty `reponse`, `album` and
// `annexe`.
EnvoiEnAttente nouvel_envoi(std::string_view genre, protocole::VueOctets destination,
                            protocole::VueOctets corps, std::int64_t maintenant_ms);

}  // namespace orvath::coeur::messagerie
