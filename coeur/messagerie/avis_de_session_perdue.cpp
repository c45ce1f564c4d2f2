#include "coeur/messagerie/avis_de_session_perdue.hpp"

#include "coeur/messagerie/contenu.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::messagerie {

boost::asio::awaitable<void> demander_session_perdue(ContexteDeReception& contexte, ApplicationDeReception& application,
                                                     protocole::Octets identite, protocole::Octets appareil) {
  if (application.sans_demande(identite)) co_return;
  auto cible = application.identite_de_l_envoyeur(identite, appareil);
  if (!cible) co_return;
  protocole::Octets cle = identite;
  cle.insert(cle.end(), appareil.begin(), appareil.end());
  if (!contexte.noter_demande(cle, contexte.moteur().maintenant_monotone(), contexte.intervalle_des_avis)) co_return;
  const auto valeur = contexte.valeur_de_session_perdue(identite, appareil).value_or(protocole::Octets{});
  Envoi envoi = nouvel_envoi("session-perdue", cible->identite, valeur);
  cible->silencieux = true;
  std::vector<DestinataireAppareil> cibles{std::move(*cible)};
  auto envoi_en_cours = envoyer_par_moteur(contexte.moteur_partage(), std::move(envoi), std::move(cibles), false, true);
  auto bilan = co_await std::move(envoi_en_cours);
  application.noter_appareils_en_echec(bilan.echoues);
}

}  // namespace orvath::coeur::messagerie
