// One device that receives a conversation's messages, as the verified
// device lists give it: its owner's identity digest, the device entry of
// the verified list, and the token to deposit with for that person.
#pragma once

#include "coeur/messagerie/destinataire_appareil.hpp"
#include "protocole/identite.hpp"

namespace orvath::coeur::messagerie {

struct Destinataire {
  protocole::Octets identite;  // 32 bytes
  protocole::Appareil appareil;
  protocole::Octets jeton;
  friend bool operator==(const Destinataire&, const Destinataire&) = default;
};

// The engine's form of the same device (not silent).
inline DestinataireAppareil vers_l_appareil(const Destinataire& d) {
  return {d.identite,
          protocole::Octets(d.appareil.id.begin(), d.appareil.id.end()),
          protocole::Octets(d.appareil.boite.begin(), d.appareil.boite.end()),
          d.appareil.cle_publique,
          d.appareil.cle_accord,
          d.jeton,
          false};
}

inline std::vector<DestinataireAppareil> vers_les_appareils(const std::vector<Destinataire>& destinataires) {
  std::vector<DestinataireAppareil> appareils;
  appareils.reserve(destinataires.size());
  for (const Destinataire& d : destinataires) appareils.push_back(vers_l_appareil(d));
  return appareils;
}

}  // namespace orvath::coeur::messagerie
