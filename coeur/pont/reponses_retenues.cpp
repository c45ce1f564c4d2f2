#include "coeur/pont/reponses_retenues.hpp"

#include <algorithm>
#include <array>

#include "coeur/pont/reponses_du_pont.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur::pont {
namespace {

constexpr std::array<std::string_view, 11> lectures_retenues = {
    "compte.etat",    "messages.fil",     "stories.liste",      "contacts.liste",
    "presence.liste", "messages.nonLus",  "messages.direct",    "contacts.bloques",
    "contacts.enAttente", "groupes.invitations", "messages.conversations",
};

// The arguments read as a JSON object; nothing otherwise.
std::optional<donnees::ValeurRequete> objet_des_arguments(std::string_view arguments) {
  auto valeur = donnees::lire_json_general(arguments);
  if (!valeur || !valeur->est_objet()) return std::nullopt;
  return std::move(*valeur);
}

std::optional<Identifiant16> conversation_de(const donnees::ValeurRequete& objet) {
  const donnees::ValeurRequete* membre = objet.trouver("conversation");
  if (membre == nullptr) return std::nullopt;
  const std::string* texte = membre->comme_texte();
  if (texte == nullptr) return std::nullopt;
  return donnees::lire_uuid(*texte);
}

void vieillir_les_messages_montres(EtatDuMaitre& etat) {
  const auto maintenant = etat.horloge_monotone();
  std::erase_if(etat.messages_montres, [&](const MessageMontre& m) {
    // An instant ahead of the clock has no age: the message stays.
    return m.cree <= maintenant && maintenant - m.cree >= age_des_messages_montres;
  });
}

std::size_t taille_retenue(const std::deque<ReponseRetenue>& reponses) {
  std::size_t total = 0;
  for (const auto& r : reponses) total += r.arguments.size() + r.reponse.size();
  return total;
}

// The thread answer merged with the shown messages, or the answer as it is.
std::string avec_messages_montres(std::string reponse, std::string_view arguments, EtatDuMaitre& etat) {
  auto conversation = conversation_du_fil(arguments);
  if (!conversation) return reponse;
  auto fusion = fusionner_messages_montres(reponse, *conversation, etat.messages_montres);
  if (!fusion) return reponse;
  return std::move(*fusion);
}

}  // namespace

bool est_lecture_retenue(std::string_view nom) noexcept {
  return std::find(lectures_retenues.begin(), lectures_retenues.end(), nom) != lectures_retenues.end();
}

std::string retenir_reponse(CelluleDuMaitre& cellule, std::string_view nom, std::string_view arguments,
                            std::string reponse, std::optional<Identifiant16> auteur) {
  auto etat = cellule.emprunter();
  vieillir_les_messages_montres(*etat);
  const bool erreur = est_reponse_erreur(reponse);

  if (est_lecture_retenue(nom)) {
    if (erreur) return reponse;
    if (auteur) etat->auteur_retenu = *auteur;
    std::erase_if(etat->reponses_retenues,
                  [&](const ReponseRetenue& r) { return r.nom == nom && r.arguments == arguments; });
    etat->reponses_retenues.push_back(ReponseRetenue{std::string(nom), std::string(arguments), reponse});
    ++etat->generation_des_reponses;
    std::size_t taille = taille_retenue(etat->reponses_retenues);
    while (etat->reponses_retenues.size() >= 2 && taille > taille_des_reponses_retenues) {
      const auto& premiere = etat->reponses_retenues.front();
      taille -= premiere.arguments.size() + premiere.reponse.size();
      etat->reponses_retenues.pop_front();
    }
    if (nom == "messages.fil") {
      if (auto conversation = conversation_du_fil(arguments)) {
        oublier_messages_montres(etat->messages_montres, *conversation);
        if (auto fusion = fusionner_messages_montres(reponse, *conversation, etat->messages_montres)) {
          return std::move(*fusion);
        }
      }
    }
    return reponse;
  }
  if (nom == "messages.ecrire") return reponse;
  if (nom == "messages.envoyer") {
    if (!erreur) {
      std::erase_if(etat->messages_montres, [&](const MessageMontre& m) { return m.arguments == arguments; });
    }
    return reponse;
  }
  if (!erreur) {
    etat->reponses_retenues.clear();
    etat->generation_des_reponses = 0;
  }
  return reponse;
}

std::optional<std::string> reponse_retenue(CelluleDuMaitre& cellule, std::string_view nom,
                                           std::string_view arguments) {
  auto etat = cellule.emprunter();
  for (auto it = etat->reponses_retenues.rbegin(); it != etat->reponses_retenues.rend(); ++it) {
    if (it->nom != nom || it->arguments != arguments) continue;
    if (nom == "messages.fil") return avec_messages_montres(it->reponse, arguments, *etat);
    return it->reponse;
  }
  return std::nullopt;
}

std::optional<Identifiant16> conversation_du_fil(std::string_view arguments) {
  auto objet = objet_des_arguments(arguments);
  if (!objet) return std::nullopt;
  if (const auto* avant = objet->trouver("avant"); avant != nullptr && !avant->est_nul()) return std::nullopt;
  return conversation_de(*objet);
}

void oublier_messages_montres(std::deque<MessageMontre>& messages, const Identifiant16& conversation) {
  std::erase_if(messages, [&](const MessageMontre& m) { return m.envoye && m.conversation == conversation; });
}

bool messages_montres_tous_envoyes(CelluleDuMaitre& cellule) {
  auto etat = cellule.emprunter();
  return std::all_of(etat->messages_montres.begin(), etat->messages_montres.end(),
                     [](const MessageMontre& m) { return m.envoye; });
}

void ajouter_message_montre(CelluleDuMaitre& cellule, MessageMontre message) {
  auto etat = cellule.emprunter();
  etat->messages_montres.push_back(std::move(message));
}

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
  auto conversation = conversation_de(*objet);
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

}  // namespace orvath::coeur::pont
