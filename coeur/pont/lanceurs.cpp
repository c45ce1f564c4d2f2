#include "coeur/pont/lanceurs.hpp"

#include "coeur/fil/taches_locales.hpp"

namespace orvath::coeur::pont {
namespace {

boost::asio::awaitable<void> attendre_moteur(ContexteDuMaitre contexte, std::shared_ptr<CaseDuMoteur> moteur) {
  {
    auto garde = co_await moteur->verrouiller();
    // Given back at once: the wait was the point.
  }
  contexte.etat->emprunter()->attente_du_moteur_en_cours = false;
  signaler_sujet(contexte.flux, "messages");
  signaler_sujet(contexte.flux, "compte");
}

}  // namespace

void signaler_apres_moteur(ContexteDuMaitre& contexte, std::shared_ptr<CaseDuMoteur> moteur) {
  {
    auto etat = contexte.etat->emprunter();
    if (etat->attente_du_moteur_en_cours) return;  // one waiter is enough
    etat->attente_du_moteur_en_cours = true;
  }
  lancer_sur_fil_maitre(attendre_moteur(contexte, std::move(moteur)));
}

boost::asio::awaitable<void> requete_en_fond(ContexteDuMaitre contexte,
                                             boost::asio::awaitable<ReponseDePont> requete) {
  ReponseDePont issue = co_await std::move(requete);
  if (const auto* reponse = issue.comme_reponse()) {
    for (const std::string& sujet : reponse->sujets) signaler_sujet(contexte.flux, sujet);
  }
}

}  // namespace orvath::coeur::pont
