#include "coeur/pont/messages_montres.hpp"

#include "coeur/reponses_retenues.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur::pont {
namespace {

// The arguments read as a JSON object; nothing otherwise.
std::optional<donnees::ValeurRequete> objet_des_arguments(std::string_view arguments) {
  auto valeur = donnees::lire_json_general(arguments);
  if (!valeur || !valeur->est_objet()) return std::nullopt;
  return std::move(*valeur);
}

}  // namespace

std::optional<std::string> fusionner_messages_montres(std::string_view reponse, const Identifiant16& conversation,
                                                      const std::deque<MessageMontre>& messages) {
  auto document = donnees::lire_json_general(reponse);
  if (!document || !document->est_objet()) return std::nullopt;
  donnees::ValeurRequete* bulles = document->trouver("bulles");
  if (bulles != nullptr && !bulles->est_tableau()) return std::nullopt;

  donnees::ValeurRequete::Tableau ajoutees;
  for (const MessageMontre& m : messages) {
    if (m.envoye || m.conversation != conversation) continue;
    auto arguments = objet_des_arguments(m.arguments);
    donnees::ValeurRequete id;  // null without a client identifier
    std::string texte;
    if (arguments) {
      if (const auto* montre = arguments->trouver("montreId"); montre != nullptr && montre->est_texte()) {
        id = *montre;
      }
      if (const auto* t = arguments->trouver("texte"); t != nullptr && t->est_texte()) texte = t->texte();
    }
    ajoutees.push_back(donnees::ValeurRequete::objet(
        {{"id", std::move(id)}, {"texte", std::move(texte)}, {"moi", true}, {"etat", "envoi"}}));
  }
  if (ajoutees.empty()) return std::string(reponse);
  if (bulles == nullptr) bulles = &document->inserer("bulles", donnees::ValeurRequete::Tableau{});
  for (auto& b : ajoutees) bulles->ajouter(std::move(b));
  return donnees::ecrire_json_compact(*document);
}

void montrer_message(CelluleDuMaitre& cellule, std::string_view arguments) {
  auto objet = objet_des_arguments(arguments);
  if (!objet) return;
  const auto* membre = objet->trouver("conversation");
  if (membre == nullptr || !membre->est_texte()) return;
  auto conversation = donnees::lire_uuid(membre->texte());
  if (!conversation) return;
  auto etat = cellule.emprunter();
  etat->messages_montres.push_back(MessageMontre{
      .arguments = std::string(arguments),
      .cree = etat->horloge_monotone(),
      .conversation = *conversation,
      .envoye = false,
  });
}

void marquer_message_envoye(CelluleDuMaitre& cellule, std::string_view arguments) {
  auto etat = cellule.emprunter();
  for (MessageMontre& m : etat->messages_montres) {
    if (!m.envoye && m.arguments == arguments) {
      m.envoye = true;
      return;
    }
  }
}

std::optional<std::string> reponse_retenue(CelluleDuMaitre& cellule, std::string_view nom,
                                           std::string_view arguments) {
  auto etat = cellule.emprunter();
  for (const ReponseRetenue& r : etat->reponses_retenues) {
    if (r.nom != nom || r.arguments != arguments) continue;
    if (nom == "messages.fil") {
      if (auto conversation = conversation_du_fil(arguments)) {
        if (auto fusion = fusionner_messages_montres(r.reponse, *conversation, etat->messages_montres)) {
          return std::move(*fusion);
        }
      }
    }
    return r.reponse;
  }
  return std::nullopt;
}

}  // namespace orvath::coeur::pont
