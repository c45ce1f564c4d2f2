#pragma once

// The call service of the screens: the call screen, the voice-room overlay
// and the call buttons reach the call manager of the core through it. Every
// operation is a request whose name begins with "appels.": reads go
// through the bridge's cache (answered at once, refreshed in the
// background, the subject "appels" marked when the answer changes); actions
// go through `envoyer_au_coeur` and return without waiting. Beside the
// requests, the user's own microphone and camera switches are kept in one
// process-wide record, so that the call screen draws its buttons at once.
//
//   auto appels = service_appels(contexte);
//   if (auto etat = appels->etat(); etat && etat->phase == PhaseDAppel::sonne_entrant) ...
//   appels->repondre(/*camera=*/false);
//
// All operations run on the GUI thread and never wait for the core.
// Conversations are handles of the table "les identifiants" whose
// identifier is 16 bytes long, sent as upper-case UUID text; any other
// handle sends nothing.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bureau/coeur/contexte_du_coeur.hpp"

namespace orvath::bureau {

// The user's own media switches, one record for the process, both false at
// start, never reset by the service. The lock is held only for a copy or
// an assignment.
class EtatMediaLocal {
 public:
  // (micro_coupe, camera_allumee).
  std::pair<bool, bool> lire() const;
  void definir(std::optional<bool> micro_coupe, std::optional<bool> camera_allumee);

 private:
  mutable std::mutex verrou_;
  bool micro_coupe_ = false;
  bool camera_allumee_ = false;
};

EtatMediaLocal& etat_media_local();

enum class PhaseDAppel : std::uint8_t {
  sonne_sortant = 0,  // "sonne-sortant"
  sonne_entrant = 1,  // "sonne-entrant"
  connexion = 2,      // "connexion"
  en_cours = 3,       // "en-cours"
  autre = 4,          // any other value, or none
};

// The call as the screens draw it, from "appels.etat"'s "appel" object.
struct EtatDAppel {
  PhaseDAppel phase = PhaseDAppel::autre;
  std::string titre;
  std::string texte;
  bool groupe = false;
  bool video = false;
  bool atteint = false;
  // The call manager's connection stamp, passed through in its own unit;
  // only a JSON integer that fits a signed 64-bit value.
  std::optional<std::int64_t> connecte_le;
  // The display names of the participants present, in order.
  std::vector<std::string> presents;
  // The names of the call's conversation when the conversation list shows it.
  std::vector<std::string> noms;
  friend bool operator==(const EtatDAppel&, const EtatDAppel&) = default;
};

struct Peripherique {
  std::string id;
  std::string nom;
  friend bool operator==(const Peripherique&, const Peripherique&) = default;
};
struct Peripheriques {
  std::vector<Peripherique> micros;
  std::vector<Peripherique> sorties;
};

// The interface the screens hold (the sample-data mode has its own).
class ServiceAppels {
 public:
  virtual ~ServiceAppels() = default;
  // The ringtone plays unless this answers true; never true here.
  virtual bool sonnerie_coupee() = 0;
  virtual std::optional<EtatDAppel> etat() = 0;
  // (micro_coupe, camera_allumee).
  virtual std::pair<bool, bool> etat_local() = 0;
  virtual Peripheriques peripheriques() = 0;
  virtual std::optional<std::string> avis() = 0;
  virtual void lancer(Poignee conversation, bool video) = 0;
  virtual bool en_cours(Poignee conversation) = 0;
  virtual void rejoindre(Poignee conversation) = 0;
  virtual void repondre(bool camera) = 0;
  virtual void refuser() = 0;
  virtual void raccrocher() = 0;
  virtual void fermer() = 0;
  virtual void couper_micro(bool coupe) = 0;
  virtual void allumer_camera(bool allumee) = 0;
  virtual void choisir_micro(std::string_view id) = 0;
  virtual void choisir_sortie(std::string_view id) = 0;
};

// The service over the opened core; `media` is the process's record unless
// a test gives its own.
std::shared_ptr<ServiceAppels> service_appels(std::shared_ptr<const ContexteDuCoeur> contexte,
                                              EtatMediaLocal& media = etat_media_local());

// The call state of an "appels.etat" answer; nothing when it holds no
// "appel" object. The conversation's identifier is interned in `table`.
std::optional<EtatDAppel> lire_etat_d_appel(const donnees::ValeurRequete& reponse, TableDesIdentifiants& table);

}  // namespace orvath::bureau
