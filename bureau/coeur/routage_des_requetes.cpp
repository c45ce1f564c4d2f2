#include "bureau/coeur/routage_des_requetes.hpp"

#include <optional>

#include "bureau/coeur/attente_du_maitre.hpp"
#include "bureau/hote/teintes.hpp"
#include "coeur/app/claude_code/service_du_maitre.hpp"
#include "coeur/etat_du_maitre.hpp"
#include "coeur/maitre.hpp"
#include "coeur/pont/table_des_methodes.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::bureau {

using donnees::ValeurRequete;

namespace {

// The coding-agent supervisor's update step, as its ticker runs it: when
// the supervisor exists and is started, one pass; a pass that changed
// something wakes the delivery of the replies and marks "claude".
boost::asio::awaitable<bool> suivi_claude_sur_le_maitre(coeur::ContexteDuMaitre contexte) {
  std::shared_ptr<coeur::EtatClaude> claude;
  {
    auto etat = contexte.etat->emprunter();
    claude = etat->claude;
  }
  if (claude && claude->etat().demarre && claude->passe_de_veille()) {
    claude->reveil_de_livraison().lever();
    claude->signaler();
  }
  co_return true;
}

}  // namespace

ValeurRequete lire_la_reponse(std::string_view texte) {
  auto valeur = donnees::lire_json_general(texte);
  if (!valeur) return ValeurRequete();
  return std::move(*valeur);
}

boost::asio::awaitable<ValeurRequete> demande_au_coeur(std::shared_ptr<const ContexteDuCoeur> contexte,
                                                       std::string nom, ValeurRequete arguments) {
  // The one name the desktop answers itself, on every road.
  if (nom == "avatar.index") co_return repondre_avatar_index(arguments);
  std::string texte = donnees::ecrire_json_compact(arguments);
  const bool claude = coeur::pont::est_methode_claude(nom);
  auto requete = requete_sauf_arret(*contexte->maitre, *contexte->arret, std::move(nom), std::move(texte));
  std::optional<std::string> reponse = co_await std::move(requete);
  if (!reponse) co_return ValeurRequete();
  if (claude) {
    auto suivi = sur_fil_maitre_sauf_arret(*contexte->maitre, *contexte->arret, suivi_claude_sur_le_maitre);
    std::optional<bool> fait = co_await std::move(suivi);
    (void)fait;  // the answer stands even when the core stopped meanwhile
  }
  co_return lire_la_reponse(*reponse);
}

boost::asio::awaitable<ValeurRequete> demande_routee(std::shared_ptr<const ContexteDuCoeur> contexte,
                                                     std::string nom, ValeurRequete arguments) {
  const bool communautaire =
      coeur::pont::code_de_categorie(coeur::pont::categorie_de_methode(nom)) == 2 && contexte->communautes;
  if (communautaire) {
    auto traitement = contexte->communautes(nom, donnees::ecrire_json_compact(arguments));
    std::optional<std::string> reponse = co_await std::move(traitement);
    if (reponse) co_return lire_la_reponse(*reponse);
  }
  auto demande = demande_au_coeur(std::move(contexte), std::move(nom), std::move(arguments));
  ValeurRequete reponse = co_await std::move(demande);
  co_return reponse;
}

}  // namespace orvath::bureau
