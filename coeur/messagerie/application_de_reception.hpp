#pragma once
// What the reception asks of the messaging application that owns the
// messaging state, and the apply step that every reception path ends with:
// the opened contents waiting in the journal are read back and applied in
// rank order, their announcements settled, the state saved, and only then
// are their ranks recorded applied (which releases the journal files).
//
// A crash before the ranks are recorded leaves them in the journal, and the
// next apply step gives them to the application again; the application
// recognises a message it already holds by its identifier.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/messagerie/contexte_de_reception.hpp"
#include "coeur/messagerie/destinataire_appareil.hpp"

namespace orvath::coeur::messagerie {

struct ResultatDApplication {
  // The content was taken into the messaging state (or found there).
  bool appliquee = false;
  // A new message the user is to be told about.
  bool a_annoncer = false;
};

class ApplicationDeReception {
 public:
  virtual ~ApplicationDeReception() = default;
  // Applies one opened content; `rang` is negative for a replayed one and
  // absent for an ephemeral pushed one.
  virtual ResultatDApplication appliquer(std::optional<std::int64_t> rang, const EnveloppeOuverte& enveloppe) = 0;
  // Receives the identifiers of the messages whose announcement is due.
  virtual void noter_messages_annonces(std::vector<protocole::Identifiant16> ids) = 0;
  // Saves the messaging state (its directory, then its messages); true
  // when both writes succeeded.
  virtual bool enregistrer() = 0;
  // A fresh sender check over the known devices.
  virtual VerificateurDEnvoyeur verifier_envoyeur() = 0;
  // The device to answer for (identity, device), or nothing for a sender
  // the state does not know.
  virtual std::optional<DestinataireAppareil> identite_de_l_envoyeur(protocole::VueOctets identite,
                                                                     protocole::VueOctets appareil) = 0;
  // Identities that get no lost-session notice (excluded peers).
  virtual bool sans_demande(protocole::VueOctets identite) = 0;
  // Devices that a notice's deposit did not reach.
  virtual void noter_appareils_en_echec(std::span<const protocole::Octets> appareils) { (void)appareils; }
};

// Applies the journal's contents not yet applied, in rank order, then
// settles their announcements; when the state saves, records the applied
// ranks. Never fails: what it cannot do waits in the journal for the next
// run.
boost::asio::awaitable<void> appliquer_donnees_recues(ContexteDeReception& contexte,
                                                      ApplicationDeReception& application);

}  // namespace orvath::coeur::messagerie
