#include "coeur/app/messagerie/pilote_d_application.hpp"

#include <algorithm>

#include "protocole/hachage.hpp"

namespace orvath::coeur::messagerie {

std::size_t PiloteDApplication::attente_de(const Octets& expediteur) const {
  return static_cast<std::size_t>(std::count_if(
      differees_.begin(), differees_.end(),
      [&expediteur](const Differee& d) { return d.enveloppe.identite == expediteur; }));
}

std::vector<Identifiant16> PiloteDApplication::appliquer_enveloppes_ouvertes(
    EtatMessagerie& etat, std::vector<protocole::EnveloppeOuverte> nouvelles, double maintenant) {
  std::vector<Identifiant16> nouveaux;
  const auto appliquer = [&](const protocole::EnveloppeOuverte& e) {
    const IssueDeReception issue = appliquer_message_de_compte(etat, e);
    if (const auto* n = std::get_if<Nouveau>(&issue)) nouveaux.push_back(n->id);
    return std::holds_alternative<Differe>(issue);
  };

  std::deque<Differee> encore;
  for (Differee& d : differees_) {
    if (maintenant - d.depuis > attente_max) {
      journaliser("message en attente depuis plus de 30 jours abandonné");
      continue;
    }
    if (appliquer(d.enveloppe)) encore.push_back(std::move(d));
  }
  differees_ = std::move(encore);

  for (protocole::EnveloppeOuverte& e : nouvelles) {
    if (!appliquer(e)) continue;
    if (attente_de(e.identite) >= max_par_expediteur_) {
      journaliser("message abandonné : trop de messages en attente pour l'expéditeur " +
                  protocole::en_hexa(protocole::VueOctets(e.identite).first(std::min<std::size_t>(8, e.identite.size()))));
      continue;
    }
    differees_.push_back({std::move(e), maintenant});
  }
  ajouter_identifiants(etat, nouveaux);
  return nouveaux;
}

}  // namespace orvath::coeur::messagerie
