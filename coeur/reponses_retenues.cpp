#include "coeur/reponses_retenues.hpp"

#include <algorithm>
#include <array>

#include "coeur/fil/erreur_fatale.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur {

namespace {

constexpr std::array<std::string_view, 11> lectures_retenues = {
    "compte.etat",      "contacts.liste",      "messages.direct",        "groupes.invitations",
    "messages.fil",     "presence.liste",      "contacts.bloques",       "messages.conversations",
    "stories.liste",    "messages.nonLus",     "contacts.enAttente",
};

void vieillir_les_messages_montres(EtatDuMaitre& etat) {
  const auto maintenant = etat.horloge_monotone();
  std::erase_if(etat.messages_montres, [&](const MessageMontre& m) {
    // A creation ahead of the clock has no age: the message stays.
    return m.cree <= maintenant && maintenant - m.cree >= age_maximal_des_messages_montres;
  });
}

void retenir(EtatDuMaitre& etat, std::string_view nom, std::string_view arguments, const std::string& reponse) {
  auto& retenues = etat.reponses_retenues;
  std::erase_if(retenues, [&](const ReponseRetenue& r) { return r.nom == nom && r.arguments == arguments; });
  retenues.push_back(ReponseRetenue{std::string(nom), std::string(arguments), reponse});
  std::size_t taille = 0;
  for (const ReponseRetenue& r : retenues) taille += r.arguments.size() + r.reponse.size();
  while (retenues.size() >= 2 && taille > taille_maximale_des_reponses) {
    taille -= retenues.front().arguments.size() + retenues.front().reponse.size();
    retenues.pop_front();
  }
}

}  // namespace

bool est_reponse_d_erreur(std::string_view reponse) noexcept { return reponse.starts_with("{\"erreur\""); }

bool est_lecture_retenue(std::string_view nom) noexcept {
  return std::find(lectures_retenues.begin(), lectures_retenues.end(), nom) != lectures_retenues.end();
}

std::optional<Identifiant16> conversation_du_fil(std::string_view arguments) {
  auto valeur = donnees::lire_json_general(arguments);
  if (!valeur || !valeur->est_objet()) return std::nullopt;
  if (const auto* avant = valeur->trouver("avant"); avant != nullptr && !avant->est_nul()) return std::nullopt;
  const auto* conversation = valeur->trouver("conversation");
  if (conversation == nullptr) return std::nullopt;
  const std::string* texte = conversation->comme_texte();
  if (texte == nullptr) return std::nullopt;
  return donnees::lire_uuid(*texte);
}

void oublier_messages_montres(std::deque<MessageMontre>& messages, const Identifiant16& conversation) {
  std::erase_if(messages, [&](const MessageMontre& m) { return m.envoye && m.conversation == conversation; });
}

std::string retenir_reponse(CelluleDuMaitre& cellule, std::string_view nom, std::string_view arguments,
                            std::string reponse, std::optional<Identifiant16> auteur) {
  auto etat = cellule.emprunter();
  vieillir_les_messages_montres(*etat);
  const bool erreur = est_reponse_d_erreur(reponse);

  if (est_lecture_retenue(nom)) {
    if (erreur) return reponse;
    if (auteur) etat->auteur_retenu = auteur;
    retenir(*etat, nom, arguments, reponse);
    if (nom == "messages.fil") {
      if (const auto conversation = conversation_du_fil(arguments)) {
        oublier_messages_montres(etat->messages_montres, *conversation);
        if (!etat->branchements || !etat->branchements->fusionner_messages_montres) {
          erreur_fatale("service du maître non branché", "fusionner_messages_montres");
        }
        if (auto fusionnee =
                etat->branchements->fusionner_messages_montres(reponse, *conversation, etat->messages_montres)) {
          return std::move(*fusionnee);
        }
      }
    }
    return reponse;
  }
  if (nom == "messages.ecrire") return reponse;
  if (nom == "messages.envoyer") {
    if (!erreur) std::erase_if(etat->messages_montres, [&](const MessageMontre& m) { return m.arguments == arguments; });
    return reponse;
  }
  if (!erreur) {
    etat->reponses_retenues.clear();
    etat->generation_des_reponses = 0;
  }
  return reponse;
}

bool messages_montres_tous_envoyes(CelluleDuMaitre& cellule) {
  auto etat = cellule.emprunter();
  return std::all_of(etat->messages_montres.begin(), etat->messages_montres.end(),
                     [](const MessageMontre& m) { return m.envoye; });
}

void ajouter_message_montre(CelluleDuMaitre& cellule, MessageMontre message) {
  cellule.emprunter()->messages_montres.push_back(std::move(message));
}

}  // namespace orvath::coeur
