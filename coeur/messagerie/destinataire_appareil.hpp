// One device the engine sends to, as the recipient resolution gives it
// from the person's verified device list.
#pragma once

#include "protocole/canon.hpp"

namespace orvath::coeur::messagerie {

struct DestinataireAppareil {
  protocole::Octets identite;   // the person's identity digest
  protocole::Octets appareil;   // the device identifier: results and tables are keyed by it
  protocole::Octets boite;      // the device's relay mailbox
  protocole::Octets signature;  // the device's hybrid signing blob
  protocole::Octets accord;     // the device's 1600-byte hybrid agreement key
  protocole::Octets jeton;      // the deposit token for that person's mailboxes
  bool silencieux = false;      // the caller asks that the device not be alerted

  // identite || appareil: the key of the openings and session tables.
  protocole::Octets cle_de_session() const {
    protocole::Octets cle = identite;
    cle.insert(cle.end(), appareil.begin(), appareil.end());
    return cle;
  }
  friend bool operator==(const DestinataireAppareil&, const DestinataireAppareil&) = default;
};

}  // namespace orvath::coeur::messagerie
