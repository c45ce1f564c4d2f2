#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "coeur/branchements_du_maitre.hpp"
#include "coeur/contexte_app.hpp"
#include "coeur/fil/fil_nomme.hpp"
#include "coeur/fil/verrou_async.hpp"

namespace orvath::donnees {
class Magasin;
class ValeurRequete;
}  // namespace orvath::donnees

namespace orvath::coeur {

class ClientRelais;
class EtatBureau;
class EtatClaude;
class EtatDeMigration;
class EtatDeResynchronisation;
class EtatDesCommunautes;
class EtatMail;
class EtatModeration;
class Horloge;
class Memoire;
class Minuteries;
class Moteur;
class PartageDePosition;
class PlateformeDuBureau;
class ServiceDeVersion;
class Vie;
struct EnvironnementDuMaitre;

using Identifiant16 = std::array<std::uint8_t, 16>;

// The relay client's one-time builder, handed in by the start: called once,
// it makes the client from the relay that the host configured, else from
// the production relay.
using ConfigRelais = std::move_only_function<std::shared_ptr<const ClientRelais>()>;

// The messaging engine's slot: an asynchronous lock (one holder, waiters in
// turn) over the engine, empty while no account is open.
using CaseDuMoteur = fil::VerrouAsync<std::shared_ptr<Moteur>>;

// A remembered answer of the bridge.
struct ReponseRetenue {
  std::string nom;
  std::string arguments;
  std::string reponse;
};

// A message that the user has just sent, shown in its thread before the
// messaging engine has processed it.
struct MessageMontre {
  std::string arguments;                         // of its "messages.envoyer" request
  std::chrono::steady_clock::time_point cree{};  // its creation
  Identifiant16 conversation{};
  bool envoye = false;                           // the bridge's send attempt is over
};

// The master state: the one record of the core that belongs to the master
// thread. Reached only through `CelluleDuMaitre`, one exclusive use at a
// time, never across a wait. A service slot holds a shared reference; an
// empty reference is an absent service.
struct EtatDuMaitre {
  // The account resynchronisation record; empty is its initial value.
  std::shared_ptr<EtatDeResynchronisation> resynchronisation;
  std::filesystem::path dossier;
  std::string canal_par_defaut;
  std::deque<MessageMontre> messages_montres;
  std::deque<ReponseRetenue> reponses_retenues;
  std::uint64_t generation_des_reponses = 0;
  bool requetes_immediates_en_cours = false;
  std::optional<Identifiant16> auteur_retenu;
  bool attente_du_moteur_en_cours = false;
  std::shared_ptr<const ClientRelais> client_relais;
  std::optional<std::pair<std::string, std::string>> enregistrement_notifications;  // (canal, jeton)
  std::optional<std::string> jeton_appels;
  std::shared_ptr<Memoire> memoire;
  std::shared_ptr<PlateformeDuBureau> plateforme;
  std::shared_ptr<Horloge> horloge;
  std::shared_ptr<donnees::Magasin> magasin;
  std::shared_ptr<ServiceDeVersion> version;
  std::pair<double, double> delais_memoire{60.0, 180.0};
  ConfigRelais config_relais;  // empty once used
  std::shared_ptr<CaseDuMoteur> moteur;
  std::shared_ptr<EtatDesCommunautes> communautes;
  std::shared_ptr<AppPartagee> app;
  std::shared_ptr<PartageDePosition> position;
  std::shared_ptr<EtatModeration> moderation;
  std::shared_ptr<Minuteries> minuteries;
  std::shared_ptr<EtatDeMigration> migration;
  std::shared_ptr<EtatBureau> bureau;
  std::shared_ptr<EtatClaude> claude;
  std::shared_ptr<Vie> vie;
  std::int64_t derniere_etape = 0;
  std::shared_ptr<EtatMail> mail;
  bool sur_ordinateur = true;
  bool sources_inscrites = false;
  bool demarrage_en_cours = false;
  bool sources_memoire_inscrites = false;
  bool premier_plan = true;

  // The modules that fill the services above (never empty in a started core).
  std::shared_ptr<const BranchementsDuMaitre> branchements;
  // The monotonic clock that ages the shown messages (injectable for tests).
  std::function<std::chrono::steady_clock::time_point()> horloge_monotone = [] {
    return std::chrono::steady_clock::now();
  };

  // The state as the master thread builds it from its environment.
  static EtatDuMaitre depuis(EnvironnementDuMaitre& environnement);
};

// The single-thread cell around the master state. It allows one exclusive
// use at a time and nothing else: a nested use, or a use from a thread other
// than the one that made the cell, stops the program.
class CelluleDuMaitre {
 public:
  explicit CelluleDuMaitre(EtatDuMaitre etat);
  CelluleDuMaitre(const CelluleDuMaitre&) = delete;
  CelluleDuMaitre& operator=(const CelluleDuMaitre&) = delete;

  class Emprunt {
   public:
    Emprunt(Emprunt&& autre) noexcept : cellule_(std::exchange(autre.cellule_, nullptr)) {}
    Emprunt& operator=(Emprunt&&) = delete;
    ~Emprunt() { rendre(); }
    EtatDuMaitre& operator*() const noexcept { return cellule_->etat_; }
    EtatDuMaitre* operator->() const noexcept { return &cellule_->etat_; }
    // Gives the state back before the end of the scope.
    void rendre() noexcept {
      if (cellule_ != nullptr) std::exchange(cellule_, nullptr)->emprunte_ = false;
    }

   private:
    friend class CelluleDuMaitre;
    explicit Emprunt(CelluleDuMaitre* cellule) noexcept : cellule_(cellule) {}
    CelluleDuMaitre* cellule_;
  };

  // Takes the state for exclusive use until the returned borrow is dropped.
  Emprunt emprunter();
  bool emprunte() const noexcept { return emprunte_; }

 private:
  EtatDuMaitre etat_;
  bool emprunte_ = false;
  IdentiteDeFil proprietaire_;
};

// --- Small accessors (each takes the state and gives it back) -------------

// The application context, built on first use (`obtenir_app`).
std::shared_ptr<AppPartagee> app_du_maitre(CelluleDuMaitre& cellule);
// A new reference to the engine's slot, or nothing before the account opening.
std::shared_ptr<CaseDuMoteur> moteur_du_maitre(CelluleDuMaitre& cellule);
std::shared_ptr<EtatDeMigration> migration_du_maitre(CelluleDuMaitre& cellule);
// Never builds the communities' state.
std::shared_ptr<EtatDesCommunautes> communautes_du_maitre(CelluleDuMaitre& cellule);
// The answer "pret" of "messages.directOuvert": true only when the messaging
// timers record is installed and the timers say the live link is ready.
bool direct_ouvert(CelluleDuMaitre& cellule);
// Stores the device's notification registration (canal, jeton).
void retenir_enregistrement_notifications(CelluleDuMaitre& cellule, std::pair<std::string, std::string> paire);
// The given channel, or a copy of the default channel when none is given.
std::string canal_de_notification(std::optional<std::string> canal, CelluleDuMaitre& cellule);
// The platform request "notifications.jeton": reads "jeton" (a text, required)
// and "canal" (a text, optional) and stores the pair (channel first, the
// default channel when none is given). Without a readable member: the error
// "Les données reçues ne se lisent pas : " followed by its name, and the
// registration is left as it was.
std::expected<void, std::string> noter_jeton_de_notification(CelluleDuMaitre& cellule,
                                                             const donnees::ValeurRequete& arguments);

// --- Services built on first use ------------------------------------------

// The application context; the caller already holds the state. Never fails.
std::shared_ptr<AppPartagee> obtenir_app(EtatDuMaitre& etat);
// The master's relay client; builds it once with the relay configuration.
// The caller already holds the state.
std::shared_ptr<const ClientRelais> client_relais_du_maitre(EtatDuMaitre& etat);

std::shared_ptr<PartageDePosition> partage_de_position(CelluleDuMaitre& cellule, AppPartagee& app);
std::shared_ptr<EtatModeration> objet_partage_du_maitre(CelluleDuMaitre& cellule, AppPartagee& app);
std::shared_ptr<EtatClaude> etat_claude_du_maitre(const ContexteDuMaitre& contexte);
// The mail state, or the error text of the mail accounts' loading (the slot
// then stays empty and the next call loads again).
std::expected<std::shared_ptr<EtatMail>, std::string> service_mail_du_maitre(const ContexteDuMaitre& contexte);

// The frame every builder follows: when the slot holds the service, a new
// reference to it; otherwise `collecter` takes what the build needs while
// the state is held, the state is given back, `construire` builds (it may
// reach the master state itself), and the result goes into the slot
// (replacing whatever a nested build put there). A build that fails leaves
// the slot empty and hands its error back.
template <class T, class Valeurs, class E>
std::expected<std::shared_ptr<T>, E> service_a_l_usage(
    CelluleDuMaitre& cellule, std::shared_ptr<T> EtatDuMaitre::*case_service,
    const std::function<Valeurs(EtatDuMaitre&)>& collecter,
    const std::function<std::expected<std::shared_ptr<T>, E>(Valeurs)>& construire) {
  std::optional<Valeurs> valeurs;
  {
    auto etat = cellule.emprunter();
    if (auto present = (*etat).*case_service) return present;
    valeurs.emplace(collecter(*etat));
  }
  auto construit = construire(std::move(*valeurs));
  if (!construit) return construit;
  auto etat = cellule.emprunter();
  (*etat).*case_service = *construit;
  return construit;
}

}  // namespace orvath::coeur
