// When the engine answers a lost session.
//
// `SessionPerdue` is built from the sender identity, device and session id
// of an envelope whose message layer did not open: none of them is
// authenticated, and anyone can put an envelope in this device's mailbox.
// Answering each one would let a stranger make this device send notices to
// any contact at will. The engine therefore answers only for a session it
// actually holds with that device (in its session table, or accepted from
// an opening), and at most once per device in a window.
#pragma once

#include <cstddef>
#include <map>

#include "protocole/cliquet.hpp"
#include "protocole/session.hpp"

namespace orvath::coeur::messagerie {

inline constexpr double fenetre_session_perdue = 3600.0;  // seconds
inline constexpr std::size_t appareils_suivis_max = 4096;

class GardeSessionPerdue {
 public:
  explicit GardeSessionPerdue(double fenetre = fenetre_session_perdue,
                              std::size_t appareils_max = appareils_suivis_max)
      : fenetre_(fenetre), appareils_max_(appareils_max) {}

  // True when the lost session should be answered now (and counts the
  // answer); `maintenant` in seconds since 2001-01-01.
  bool doit_repondre(const protocole::EchecDOuverture& echec,
                     const protocole::TableDeSessions& table,
                     const protocole::ReservePreCles& reserve, double maintenant);

 private:
  double fenetre_;
  std::size_t appareils_max_;
  std::map<protocole::Octets, double> dernieres_reponses_;
};

}  // namespace orvath::coeur::messagerie
