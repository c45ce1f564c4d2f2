#pragma once
// What the reception asks of the messaging application that owns the
// messaging state, and the apply step that every reception path ends with:
// the opened contents waiting in the journal are read back (in batches of
// 100, on the reserve) and applied in rank order, their announcements
// settled, the state saved, and only then are their ranks recorded applied
// (which releases the journal files).
//
// A crash before the ranks are recorded leaves them in the journal, and the
// next apply step gives them to the application again; the application
// recognises a message it already holds by its identifier.
//
// A record whose group is not known yet is kept aside and read again only
// when the application's group list changed; it is dropped after 30 days,
// or at once when its group was left. At most 200 records a sender and 500
// in all are kept aside (the lowest ranks go first). A record that cannot
// be read stays pending; at the third pass that fails to read it, it is
// moved to "recus-illisibles" with a journal line and counts as done.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstdint>
#include <optional>
#include <set>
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
  // It cannot be applied yet: its group or its sender is not known.
  bool differee = false;
};

inline constexpr std::size_t lot_d_application = 100;
inline constexpr double attente_maximale_d_application = 2592000.0;  // 30 days
inline constexpr std::size_t en_attente_par_expediteur_max = 200;
inline constexpr std::size_t en_attente_max = 500;
inline constexpr int lectures_manquees_max = 3;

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
  // Whether received contents may be applied now (the history loaded).
  virtual bool est_pret() { return true; }
  // The 16-byte ids of the account's groups (an undecodable one counts as
  // empty); none when the application keeps no group list.
  virtual std::optional<std::set<protocole::Octets>> groupes() { return std::nullopt; }
  // A fingerprint of the group list: a change makes kept-aside records
  // worth reading again.
  virtual std::uint64_t empreinte_groupes() { return 0; }
};

// One application pass: the journal's contents not yet applied, in rank
// order (ranks up to `rang_maximal`, or only `rang_exact`, when given), with
// the keeping aside above. Answers the ranks it treated (applied, nothing
// to apply, or dropped); the ranks it finished without announcement have
// their announcement closed in the registry.
boost::asio::awaitable<std::set<std::int64_t>> appliquer_enregistrements_recus(
    ContexteDeReception& contexte, ApplicationDeReception& application,
    std::optional<std::int64_t> rang_maximal = std::nullopt, std::optional<std::int64_t> rang_exact = std::nullopt);

// A pass, then the announcements; nothing saved, nothing recorded: the
// caller's deferred save comes first, then the recording of the ranks.
// Does nothing while a collection runs.
boost::asio::awaitable<void> appliquer_sans_enregistrer(ContexteDeReception& contexte,
                                                        ApplicationDeReception& application);

// A pass, then the announcements; when the state saves, records the
// applied ranks. Never fails: what it cannot do waits in the journal for
// the next run. Does nothing while a collection runs (`releve_en_cours`):
// the collection ends with `terminer_releve`.
boost::asio::awaitable<void> appliquer_donnees_recues(ContexteDeReception& contexte,
                                                      ApplicationDeReception& application);

// The end of a collection: clears `releve_en_cours`, then the same as
// `appliquer_donnees_recues`.
boost::asio::awaitable<void> terminer_releve(ContexteDeReception& contexte, ApplicationDeReception& application);

// A pushed envelope's record while a collection runs: a pass restricted to
// its rank and, when the pass treated it, the announcement of that rank
// alone; recording waits for the collection's end. True when the rank was
// treated.
boost::asio::awaitable<bool> appliquer_le_rang(ContexteDeReception& contexte, ApplicationDeReception& application,
                                               std::int64_t rang);

}  // namespace orvath::coeur::messagerie
