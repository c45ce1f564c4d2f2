// The executor of the send queue of the open account. It holds the queued
// sends, drops those older than 30 days, runs one worker per conversation
// that has a due send (three at most), hands each send to the engine,
// records device by device what was reached, given up or found full,
// schedules retries on a fixed back-off table and saves the queue.
//
// Two ordering rules: the sends of one conversation are handled by one
// worker, one entry at a time, in queue order; and a device is never sent
// a later entry of a conversation while an earlier entry of the same
// conversation still has that device to reach.
//
// Everything runs on the master thread, as tasks of its local task set;
// only the file write runs on the blocking reserve, with its own copy of
// the bytes. State changes never span a suspension point, and every step
// after one finds its entry again by identifier.
#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>

#include "coeur/fil/reserve.hpp"
#include "coeur/fil/un_coup.hpp"
#include "coeur/messagerie/contenu.hpp"
#include "coeur/messagerie/destinataire_appareil.hpp"
#include "coeur/messagerie/file_d_envoi.hpp"
#include "coeur/messagerie/moteur.hpp"

namespace orvath::coeur::messagerie::file_d_envoi {

inline constexpr double age_d_expiration = 2592000.0;       // 30 days
inline constexpr double duree_de_boite_pleine = 259200.0;   // 3 days
inline constexpr std::size_t travailleurs_max = 3;
inline constexpr double attente_minimale = 0.5;
// The wake-up timer is re-armed by every pump: a longer wait is cut here
// so that no date, however far, overflows the runtime's timer.
inline constexpr double attente_maximale = 86400.0;

// Delay after a failed attempt, by the number of attempts made before it
// (the last step for 6 and more).
inline constexpr double pas_de_recul[] = {2, 10, 30, 120, 600, 1800, 3600};
double delai_de_recul(std::uint64_t tentatives_precedentes) noexcept;

// The recipients of one conversation: the peer devices and the user's own.
struct DestinatairesDeConversation {
  std::vector<DestinataireAppareil> pairs;
  std::vector<DestinataireAppareil> miens;
};

// What the owner supplies; all are called on the master thread except
// `persister`, which runs on the reserve.
struct OperationsDeLExecuteur {
  // Asked at most once per worker run; nothing: the conversation has no
  // recipients.
  std::function<std::optional<DestinatairesDeConversation>(const protocole::Identifiant16&)> fournir_destinataires;
  // Delivers to exactly the devices given (peer devices, own devices,
  // silent flag); the production operation is `envoyer_contenu`.
  std::function<boost::asio::awaitable<BilanDEnvoi>(Envoi, std::vector<DestinataireAppareil>,
                                                    std::vector<DestinataireAppareil>, bool)>
      envoyer;
  // Once per entry, when it first reaches a peer device.
  std::function<void(const protocole::Identifiant16&)> noter_parti;
  // For each expired entry carrying a message identifier.
  std::function<void(const protocole::Identifiant16&)> noter_expire;
  // The queue changed.
  std::function<void()> signaler;
  // Seconds since 2001-01-01 00:00:00 UTC.
  std::function<double()> maintenant;
  // Writes the encoded queue; optional (without it nothing is saved). Its
  // failure is its own business: the save counts as done.
  std::function<void(std::vector<std::uint8_t>)> persister;
  // Recomputes the recipients of the queued sends before an insertion;
  // optional.
  std::function<void()> recalculer;
};

class Executeur : public std::enable_shared_from_this<Executeur> {
 public:
  // Built on the master thread, which it then belongs to. `reserve` runs
  // the writes.
  static std::shared_ptr<Executeur> creer(OperationsDeLExecuteur operations, ExpediteurReserve reserve,
                                          ContenuDeLaFile contenu = {});
  ~Executeur();
  Executeur(const Executeur&) = delete;
  Executeur& operator=(const Executeur&) = delete;

  // The pump: expires old entries, starts workers for due conversations
  // and sets the wake-up timer. Never waits, never fails.
  void reveiller();
  // Asks for a save; saves are coalesced (one more write after the
  // running one, whatever the number of changes meanwhile).
  void marquer_a_sauvegarder();
  // Makes every entry that does not wait on a full mailbox due now, then
  // pumps.
  void rendre_dues();

  // Appends a new entry (see `mettre_en_file_d_envoi`).
  void ajouter(EnvoiEnAttente entree);

  // Completes once the queue as it stands is written (at once when no
  // write is pending or due): a caller that answers "queued" waits for it,
  // so that a crash after its answer never loses the entry.
  boost::asio::awaitable<void> ecriture_faite();

  const std::vector<EnvoiEnAttente>& file() const noexcept { return file_; }
  const std::optional<PleinesDepuis>& pleines_depuis() const noexcept { return pleines_depuis_; }
  const std::set<protocole::Identifiant16>& en_cours() const noexcept { return en_cours_; }
  // The wait of the pending wake-up timer, in seconds, if one is set.
  std::optional<double> attente_du_reveil() const noexcept { return attente_du_reveil_; }
  bool ecriture_en_cours() const noexcept { return ecriture_en_cours_; }
  std::thread::id fil_maitre() const noexcept { return fil_maitre_; }

 private:
  using Minuteur = boost::asio::steady_timer;

  Executeur(OperationsDeLExecuteur operations, ExpediteurReserve reserve, ContenuDeLaFile contenu);

  friend bool mettre_en_file_d_envoi(const std::shared_ptr<Executeur>&, const Envoi&,
                                     std::optional<protocole::Identifiant16>, const protocole::Identifiant16&);

  // The pending wake-up: its timer is made when its task starts.
  struct Reveil {
    std::optional<Minuteur> minuteur;
    bool annule = false;
  };

  // Tasks of the master thread; each holds the executor while it lives.
  static boost::asio::awaitable<void> traiter_conversation(std::shared_ptr<Executeur> moi,
                                                           protocole::Identifiant16 conversation);
  static boost::asio::awaitable<void> dormir_puis_reveiller(std::shared_ptr<Executeur> moi,
                                                            std::shared_ptr<Reveil> reveil, double attente);
  static boost::asio::awaitable<void> ecrire(std::shared_ptr<Executeur> moi, std::vector<std::uint8_t> octets);
  void sauvegarder();
  void fin_d_ecriture();
  void annuler_reveil();

  struct Tentative {
    protocole::Identifiant16 id;
    std::vector<protocole::Octets> envoyes;  // peer targets, then own targets
    std::size_t cibles = 0;                  // T: the entry's pending devices
  };
  void appliquer_bilan(const Tentative& tentative, const BilanDEnvoi& bilan,
                       const std::vector<DestinataireAppareil>& pairs);

  std::vector<EnvoiEnAttente>::iterator trouver(const protocole::Identifiant16& id);

  OperationsDeLExecuteur operations_;
  ExpediteurReserve reserve_;
  std::thread::id fil_maitre_;
  std::vector<EnvoiEnAttente> file_;
  std::optional<PleinesDepuis> pleines_depuis_;
  std::set<protocole::Identifiant16> en_cours_;
  std::shared_ptr<Reveil> reveil_;
  std::optional<double> attente_du_reveil_;
  std::vector<fil::Signal::Envoyeur> attentes_;
  bool ecriture_en_cours_ = false;
  bool a_reecrire_ = false;
};

// Queues `envoi` for `conversation` and answers whether the queue took it
// in charge: false when no queue is loaded (`executeur` empty: the caller
// then sends at once), true when it was queued or when an entry already
// carries `message`, in which case nothing changes. A new entry gets 16
// fresh random bytes as id, next = created = one reading of the clock,
// nothing reached or dropped; then the queue is signalled, saved and
// pumped. Called on any thread but the master thread, it is a fatal error
// "la file d'envoi n'est touchée que du fil maître".
bool mettre_en_file_d_envoi(const std::shared_ptr<Executeur>& executeur, const Envoi& envoi,
                            std::optional<protocole::Identifiant16> message,
                            const protocole::Identifiant16& conversation);

}  // namespace orvath::coeur::messagerie::file_d_envoi
