// The messaging context of the open account (`ContexteMessagerie`): the
// messaging state, its disk object, the engine, the send queue with its
// bookkeeping, and the save sequence that ends every messaging operation.
// It belongs to the master thread; the queue refuses any other.
//
// The save sequence, always whole and in this order:
//   1. `noter_envois_partis`: the messages whose envelopes left get their
//      "stored" date;
//   2. `recalculer_file_envoi`: the queue's recipients table is rebuilt
//      from the contacts, groups and verified device lists;
//   3. the directory goes to the vault when it changed;
//   4. "messages.json" is rewritten, once the history was loaded.
// `enregistrer_messagerie` runs it at once; `planifier_enregistrement` at
// once too until the messaging timers' first tick of the account
// (`minuterie_active`), then 0.8 s after the first call of a burst, the
// timer being woken through the account's wake signal.
//
//   auto contexte = ContexteMessagerie::creer(std::move(parametres));
//   charger_compte(*contexte);          // directory, history, send queue
//   co_await ecrire_message(*contexte, arguments);
#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/steady_timer.hpp>

#include "coeur/app/messagerie/destinataire.hpp"
#include "coeur/app/messagerie/etat_messagerie.hpp"
#include "coeur/app/messagerie/fichier_messages.hpp"
#include "coeur/app/messagerie/reglages_des_conversations.hpp"
#include "coeur/app/messagerie/signal_de_reveil.hpp"
#include "coeur/fil/reserve.hpp"
#include "coeur/messagerie/executeur_d_envoi.hpp"
#include "coeur/messagerie/moteur.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::chrono::milliseconds delai_d_enregistrement{800};
inline constexpr std::string_view nom_de_la_file = "envois.json";

// What the send queue's hooks share with the messaging state.
struct SuiviDeFile {
  // Messages whose envelope left since the last save, in order.
  std::vector<Identifiant16> partis;
  std::vector<Identifiant16> expires;
  // conversation -> (the peers' devices, my other devices)
  TableParId<std::pair<std::vector<Destinataire>, std::vector<Destinataire>>> destinataires;
  bool modifie = false;
  // Told after an id was appended to `partis` or `expires`.
  std::function<void()> observateur;
};

class ContexteMessagerie : public std::enable_shared_from_this<ContexteMessagerie> {
 public:
  struct Parametres {
    Octets blob_propre;  // my identity key
    Octets appareil;     // this device's number
    std::shared_ptr<DisqueMessagerie> disque;
    std::shared_ptr<Moteur> moteur;  // none: nothing leaves the device
    ExpediteurReserve reserve;
    // Marks a change-feed topic ("messages").
    std::function<void(std::string_view)> signaler;
    // Milliseconds since 1970 (the system's clock when empty).
    std::function<std::int64_t()> horloge_ms;
    std::function<std::chrono::steady_clock::time_point()> monotone;
  };

  static std::shared_ptr<ContexteMessagerie> creer(Parametres parametres);
  // A deferred save still pending is run: a stop never loses the last
  // 0.8 s of changes (off the queue's thread, without the queue's steps).
  ~ContexteMessagerie();
  ContexteMessagerie(const ContexteMessagerie&) = delete;
  ContexteMessagerie& operator=(const ContexteMessagerie&) = delete;

  EtatMessagerie etat;
  std::shared_ptr<DisqueMessagerie> disque;
  std::shared_ptr<Moteur> moteur;
  ExpediteurReserve reserve;
  std::function<void(std::string_view)> signaler;
  std::function<std::chrono::steady_clock::time_point()> monotone;

  // The send queue: none until `charger_file_envoi`, and the thread that
  // opened it.
  std::shared_ptr<file_d_envoi::Executeur> file;
  std::optional<std::thread::id> proprietaire_de_la_file;
  std::shared_ptr<SuiviDeFile> suivi = std::make_shared<SuiviDeFile>();

  // The pending debounced save, and whether the timers took the account
  // over (from their first tick of it, saves are debounced).
  std::optional<std::chrono::steady_clock::time_point> echeance_d_enregistrement;
  bool minuterie_active = false;
  // The account's wake signal: whatever changes the account and wants a
  // prompt tick of the timers notifies it (one per opened account).
  std::shared_ptr<SignalDeReveil> reveil_du_compte = std::make_shared<SignalDeReveil>();
  // The last write of "messages.json" failed: the received ranks wait to
  // be recorded until a later write succeeds.
  bool ecriture_des_messages_echouee = false;
  // The account's own foreground flag (the presence side of it).
  bool premier_plan = true;
  // Topic flags set by other code, marked and cleared by the timers and
  // the direct link's event task: "expressions"; "compte" then "messages".
  bool expressions_modifiees = false;
  bool compte_modifie = false;
  // The sync's change counter: moved by a sync pass that brought changes;
  // the timers mark the topics of synced data when it moves.
  std::uint64_t generation = 0;
  // A catch-up of the account began (it stays set).
  bool rattrapage_commence = false;
  // identity || device -> monotonic instant of the last resend answering a
  // lost session of that device.
  std::map<Octets, std::chrono::steady_clock::time_point> renvois_de_session_perdue;
  // Opens the set-aside envelopes again (the reception wires it).
  std::function<boost::asio::awaitable<void>()> rejouer_de_cote;

  // The conversation settings ("conversations-reglages.json" beside
  // "messages.json"), one cache for every reader and setter; none without
  // a disk.
  std::shared_ptr<ReglagesDesConversations> reglages_des_conversations;
  // The synced domains owed a push to my other devices, and the monotonic
  // instant of the last local change (the sync's push reads both).
  std::set<std::string, std::less<>> domaines_a_renvoyer;
  std::optional<std::chrono::steady_clock::time_point> dernier_changement_local;
  // My community person as the announcement to my contacts needs it: the
  // proof tying my person keys to this identity, my person digest (Base64)
  // and the digest last announced (none: to be announced).
  std::optional<Octets> preuve_de_personne;
  std::optional<std::string> empreinte_de_personne;
  std::optional<std::string> personne_annoncee;
  // The last typing notice sent, per conversation (monotonic).
  TableParId<std::chrono::steady_clock::time_point> derniers_ecrits;

  double maintenant() const { return date_actuelle(etat); }

 private:
  explicit ContexteMessagerie(Parametres parametres);
};

// --- The save sequence ----------------------------------------------------------

// A local change of a synced domain: the name joins the domains owed a
// push, the instant is stamped, the timer task is woken.
void noter_changement_local(ContexteMessagerie& contexte, std::string_view domaine);

// True when at least one id was stamped or the queue marked itself changed.
bool noter_envois_partis(ContexteMessagerie& contexte);
void recalculer_file_envoi(ContexteMessagerie& contexte);
bool enregistrer_annuaire(ContexteMessagerie& contexte);
void enregistrer_messagerie(ContexteMessagerie& contexte);
void planifier_enregistrement(ContexteMessagerie& contexte);
// Runs a pending deferred save at once.
void enregistrer_en_attente(ContexteMessagerie& contexte);
// The directory, then "messages.json" once loaded: true when both were written.
bool enregistrer_disque(ContexteMessagerie& contexte);
// Every queued send not held by a full mailbox becomes due now.
void avancer_envois(ContexteMessagerie& contexte);

// --- Opening -------------------------------------------------------------------------

// The directory from the vault and "messages.json" (with its thumbnails);
// the history counts as loaded unless an unreadable file could not be set
// aside.
void charger_compte(ContexteMessagerie& contexte);
// Opens the send queue from "envois.json" (a file that does not read is set
// aside and the queue opens empty), puts back the queued messages the
// history lost, saves, and starts the queue. Once per context.
void charger_file_envoi(ContexteMessagerie& contexte);

// --- Sending ----------------------------------------------------------------------------

// A group marked left, or a conversation whose peer is unknown.
bool conversation_fermee(const ContexteMessagerie& contexte, const Identifiant16& conversation);
// Whether the message still waits in the send queue.
bool en_file_d_envoi(const ContexteMessagerie& contexte, const Identifiant16& message);
// Hands a stored message over: queued (its id as the entry's key), or sent
// at once when no queue runs.
boost::asio::awaitable<void> expedier_message(ContexteMessagerie& contexte, MessageStocke message);
// Sends at once to the conversation's peers and my other devices; true
// when a peer device was reached.
boost::asio::awaitable<bool> envoyer_sans_file(ContexteMessagerie& contexte, Envoi envoi,
                                               Identifiant16 conversation);
// Queues without a key, or sends to the recipients and my devices at once.
boost::asio::awaitable<bool> mettre_en_file_ou_envoyer(ContexteMessagerie& contexte, Envoi envoi,
                                                       Identifiant16 conversation);
boost::asio::awaitable<bool> envoyer_a_mes_appareils(ContexteMessagerie& contexte, Envoi envoi,
                                                     Identifiant16 conversation);
// Saves (directory, recipients, a save planned), then sends the account
// message to the devices; the engine's report (empty when nothing could
// leave: no engine or no device).
boost::asio::awaitable<BilanDEnvoi> envoyer_message_de_groupe(ContexteMessagerie& contexte, Envoi envoi,
                                                              std::vector<Destinataire> destinataires);
// Whether a send reached none of its devices because the relay could not
// be reached: nothing deposited, something failed, and no device was
// refused or found full by the relay.
bool relais_injoignable(const BilanDEnvoi& bilan);
// Registers at the relay the tokens in use (contacts not blocked, my own
// token, the group token) and withdraws the directory's "blocked" ones.
boost::asio::awaitable<void> synchroniser_jetons_de_boite(ContexteMessagerie& contexte);

// --- Deferred effects -----------------------------------------------------------------

// Takes the whole queue of effects, carries each out in order, then the
// follow-ups they asked for (tokens, replay), and again while new effects
// arrive. A prepared account message (`Envoyer`) that the relay could not
// take is kept for the next catch-up (`envois_a_reprendre`) instead of
// dropped: its receivers ignore an id they hold. Effects whose handlers
// belong to subsystems not built yet are dropped. Never fails. Run with
// the messaging state's lock held.
boost::asio::awaitable<void> appliquer_element_synchro(ContexteMessagerie& contexte);

}  // namespace orvath::coeur::messagerie
