#pragma once
// The reception context of one engine: what the mailbox collection, the
// opening of pushed envelopes, the acknowledgements and the replay of
// set-aside envelopes share for the life of the engine. Nothing of it is
// stored: the in-memory tables start empty at each start of the program.
//
// The two asynchronous locks and the sets of applied ranks and pending
// messages belong to the master thread's runtime. The three tables below
// are each behind their own named mutex, held for one table operation and
// never across a wait:
//   "perdues"        identity || device -> the session value of the last
//                    lost-session failure of that device;
//   "demandes"       identity || device -> monotonic instant of the last
//                    lost-session notice sent to it;
//   "rangs rejoués"  the last negative rank given to a replayed envelope.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include <boost/asio/awaitable.hpp>

#include "coeur/fil/reserve.hpp"
#include "coeur/fil/verrou_async.hpp"
#include "coeur/messagerie/erreur_de_session.hpp"
#include "coeur/messagerie/moteur.hpp"
#include "coeur/relais/routes.hpp"
#include "protocole/cliquet.hpp"
#include "protocole/compte.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::chrono::seconds intervalle_des_avis_par_defaut{600};

// The sender check taken from the messaging state: the device card of a
// sender's (identity, device), or nothing for an unknown sender.
using VerificateurDEnvoyeur = protocole::TrouverAppareilExpediteur;

// One envelope that opened: who sent it, through which session, and what.
struct EnveloppeOuverte {
  protocole::Octets identite;
  protocole::Octets appareil;
  protocole::Octets session;
  protocole::MessageDeCompte contenu;
  friend bool operator==(const EnveloppeOuverte&, const EnveloppeOuverte&) = default;
};

// One envelope that did not open, with the reason.
struct EnveloppeEnEchec {
  relais::EntreeDeBoite entree;
  ErreurDeSession erreur;
};

// Outcome of opening one fetched envelope.
struct IssueDOuverture {
  struct Ouverte {
    EnveloppeOuverte enveloppe;
  };
  // Already handled, or its message key was already used: acknowledged.
  struct Ignoree {};
  // Too many skipped message keys while another process holds the lease:
  // left at the relay for later.
  struct Sautee {};
  struct EnEchec {
    ErreurDeSession erreur;
  };
  // Opened, but its journal file could not be written: nothing kept.
  struct NonEcrite {
    std::string texte;
  };
  std::variant<Ouverte, Ignoree, Sautee, EnEchec, NonEcrite> valeur;
};

// A received record that waits for its group: kept aside, and read again
// only once the list of groups changed (`version`).
struct EnregistrementEnAttente {
  protocole::Octets expediteur;
  protocole::Octets conversation;  // the group id
  double date = 0;                 // seconds since 2001
  std::uint64_t version = 0;
  friend bool operator==(const EnregistrementEnAttente&, const EnregistrementEnAttente&) = default;
};

// The follow-up of the application passes: what they learnt of the groups,
// the records kept aside, and the records that could not be read.
struct SuiviDesReceptions {
  std::optional<std::set<protocole::Octets>> groupes_connus;
  std::map<std::int64_t, EnregistrementEnAttente> en_attente;
  std::set<protocole::Octets> groupes_vus;
  std::uint64_t derniere_empreinte = 0;
  std::uint64_t version = 0;
  // Passes that could not read a rank's record: it is set aside at the third.
  std::map<std::int64_t, int> lectures_manquees;
};

class ContexteDeReception;

// The failure hook: answers true when it took the failed envelope in
// charge (set it aside), so that its rank may be acknowledged.
using CrochetDEchec = std::function<boost::asio::awaitable<bool>(ContexteDeReception&, EnveloppeEnEchec)>;

class ContexteDeReception {
 public:
  // `proprietaire` names this engine among the processes sharing its
  // registry (written into the lease). The failure hook defaults to the
  // set-aside of `mettre_de_cote_enveloppe`: a failed envelope is never
  // left at the relay to be fetched and failed again every cycle.
  ContexteDeReception(std::shared_ptr<Moteur> moteur, std::string proprietaire);
  ContexteDeReception(const ContexteDeReception&) = delete;
  ContexteDeReception& operator=(const ContexteDeReception&) = delete;

  Moteur& moteur() const noexcept { return *moteur_; }
  const std::shared_ptr<Moteur>& moteur_partage() const noexcept { return moteur_; }
  const std::shared_ptr<RegistreDeReception>& registre() const noexcept { return moteur_->registre(); }
  const std::string& proprietaire() const noexcept { return proprietaire_; }

  // Current date of the registry's clock, seconds since 2001-01-01.
  double date_actuelle() const;
  // This process's id as the lease records it; tests replace it.
  pid_t processus = ::getpid();

  CrochetDEchec crochet_d_echec;

  // A mailbox collection runs: the application passes wait for its end
  // (`terminer_releve`), and a pushed envelope applies only its own rank.
  bool releve_en_cours = false;
  // The least time between two lost-session notices to one device.
  std::chrono::seconds intervalle_des_avis = intervalle_des_avis_par_defaut;

  // Acknowledgement runs, one at a time.
  fil::VerrouAsync<std::monostate> verrou_des_accuses;
  // The replay coordinator: only tried, never awaited.
  fil::VerrouAsync<std::monostate> verrou_de_rejeu;
  bool rejeu_demande = false;

  // Ranks whose content the application has applied and not yet recorded.
  std::set<std::int64_t> rangs_appliques;
  SuiviDesReceptions suivi;
  // Where the record files are read (none: on the calling thread).
  std::optional<ExpediteurReserve> reserve;
  // The program's log (none: nowhere).
  std::function<void(std::string)> journal;
  // Called once the application saved its state, before the applied ranks
  // are recorded (the test driver stops there).
  std::function<void()> apres_enregistrement;
  // Messages whose announcement is not done yet.
  std::set<protocole::Identifiant16> messages_en_suspens;

  // "perdues"
  void noter_session_perdue(const IssueDOuverture& issue);
  std::optional<protocole::Octets> valeur_de_session_perdue(protocole::VueOctets identite,
                                                            protocole::VueOctets appareil) const;

  // "demandes": true, and the instant recorded, when no notice went to the
  // key within `fenetre` of `maintenant` (a clock read earlier than the
  // last notice counts as within).
  bool noter_demande(const protocole::Octets& cle, std::chrono::steady_clock::time_point maintenant,
                     std::chrono::seconds fenetre);

  // "rangs rejoués": the first of `n` consecutive negative ranks for a
  // replay pass at `maintenant_ms` (milliseconds since 1970): the larger of
  // -(maintenant_ms x 1000), saturated, and one past the last rank given
  // (or the smallest rank + 1 before any). A pass of no envelope forgets
  // the last rank given.
  std::int64_t allouer_rangs_rejoues(std::size_t n, std::int64_t maintenant_ms);

 private:
  std::shared_ptr<Moteur> moteur_;
  std::string proprietaire_;
  mutable std::mutex perdues_mutex_;  // "perdues"
  std::map<protocole::Octets, protocole::Octets> perdues_;
  std::mutex demandes_mutex_;  // "demandes"
  std::map<protocole::Octets, std::chrono::steady_clock::time_point> demandes_;
  std::mutex rangs_mutex_;  // "rangs rejoués"
  std::optional<std::int64_t> dernier_rang_rejoue_;
};

// Whether the registry's lease belongs to another owner, has not expired
// at `maintenant` (seconds since 2001) and its process is alive (signal 0
// succeeds or fails otherwise than "no such process").
bool bail_pris_ailleurs(const std::optional<Bail>& bail, std::string_view proprietaire, double maintenant);
// The lease flag of a transaction: held by another process id than
// `processus`, not expired, and that process alive.
bool bail_d_un_autre_processus(const std::optional<Bail>& bail, pid_t processus, double maintenant);
bool processus_vivant(pid_t processus);

}  // namespace orvath::coeur::messagerie
