#include "bureau/hote/service_appels.hpp"

namespace orvath::bureau {

using donnees::ValeurRequete;

std::pair<bool, bool> EtatMediasAppel::medias_locaux() const {
  std::lock_guard garde(verrou_);
  return {micro_coupe_, camera_allumee_};
}

void EtatMediasAppel::definir(std::optional<bool> micro_coupe, std::optional<bool> camera_allumee) {
  std::lock_guard garde(verrou_);
  if (micro_coupe) micro_coupe_ = *micro_coupe;
  if (camera_allumee) camera_allumee_ = *camera_allumee;
}

void ServiceAppels::repondre(bool camera) {
  etat_.definir(false, camera);
  envoi_.envoyer_au_coeur("appels.repondre", ValeurRequete::objet({{"camera", camera}}));
}

void ServiceAppels::refuser() { envoi_.envoyer_au_coeur("appels.refuser", ValeurRequete::objet()); }

void ServiceAppels::raccrocher() {
  envoi_.envoyer_au_coeur("appels.raccrocher", ValeurRequete::objet());
}

void ServiceAppels::fermer() { envoi_.envoyer_au_coeur("appels.fermer", ValeurRequete::objet()); }

void ServiceAppels::micro(bool coupe) {
  etat_.definir(coupe, std::nullopt);
  envoi_.envoyer_au_coeur("appels.micro", ValeurRequete::objet({{"coupe", coupe}}));
  if (envoi_.marquer_sujet) envoi_.marquer_sujet("appels");
}

void ServiceAppels::camera(bool allumee) {
  etat_.definir(std::nullopt, allumee);
  envoi_.envoyer_au_coeur("appels.camera", ValeurRequete::objet({{"allumee", allumee}}));
  if (envoi_.marquer_sujet) envoi_.marquer_sujet("appels");
}

void ServiceAppels::choisir_micro(std::string_view id) {
  envoi_.envoyer_au_coeur("appels.choisirMicro", ValeurRequete::objet({{"id", id}}));
}

void ServiceAppels::choisir_sortie(std::string_view id) {
  envoi_.envoyer_au_coeur("appels.choisirSortie", ValeurRequete::objet({{"id", id}}));
}

void envoyer_a_l_assistant(const EnvoiAuCoeur& envoi, std::string_view texte) {
  envoi.envoyer_au_coeur("assistant.envoyer", ValeurRequete::objet({{"texte", texte}}));
}

void ajouter_une_note(const EnvoiAuCoeur& envoi, std::string_view texte) {
  envoi.envoyer_au_coeur("notes.ajouter", ValeurRequete::objet({{"texte", texte}}));
}

void ajouter_un_rappel(const EnvoiAuCoeur& envoi, std::string_view texte) {
  envoi.envoyer_au_coeur("rappels.ajouter", ValeurRequete::objet({{"texte", texte}}));
}

}  // namespace orvath::bureau
