#pragma once

// The call-control and quick-request members of the screens' services that
// only send a request to the core and forget it, and the local call media
// state (microphone cut, camera on) that the call screens read. Requests
// always carry an argument object, {} when empty; texts go unchanged.

#include <functional>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

// The process-wide local media state, both false at creation. The lock is
// held only for a copy or an assignment, never while sending.
class EtatMediasAppel {
 public:
  // (micro_coupe, camera_allumee).
  std::pair<bool, bool> medias_locaux() const;
  void definir(std::optional<bool> micro_coupe, std::optional<bool> camera_allumee);

 private:
  mutable std::mutex verrou_;
  bool micro_coupe_ = false;
  bool camera_allumee_ = false;
};

// The host's fire-and-forget sender and subject marker.
struct EnvoiAuCoeur {
  std::function<void(std::string nom, donnees::ValeurRequete arguments)> envoyer_au_coeur;
  std::function<void(std::string_view sujet)> marquer_sujet;
};

class ServiceAppels {
 public:
  ServiceAppels(EnvoiAuCoeur envoi, EtatMediasAppel& etat) : envoi_(std::move(envoi)), etat_(etat) {}

  std::pair<bool, bool> medias_locaux() const { return etat_.medias_locaux(); }
  // Microphone open and camera as chosen from the moment the user answers.
  void repondre(bool camera);
  void refuser();
  void raccrocher();
  void fermer();
  void micro(bool coupe);
  void camera(bool allumee);
  void choisir_micro(std::string_view id);
  void choisir_sortie(std::string_view id);

 private:
  EnvoiAuCoeur envoi_;
  EtatMediasAppel& etat_;
};

// "assistant.envoyer", "notes.ajouter", "rappels.ajouter" with {"texte"}.
void envoyer_a_l_assistant(const EnvoiAuCoeur& envoi, std::string_view texte);
void ajouter_une_note(const EnvoiAuCoeur& envoi, std::string_view texte);
void ajouter_un_rappel(const EnvoiAuCoeur& envoi, std::string_view texte);

}  // namespace orvath::bureau
