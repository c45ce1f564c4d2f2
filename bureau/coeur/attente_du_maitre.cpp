#include "bureau/coeur/attente_du_maitre.hpp"

#include <functional>

#include "coeur/etat_du_maitre.hpp"

namespace orvath::bureau {

boost::asio::awaitable<std::optional<std::string>> requete_sauf_arret(const coeur::Maitre& maitre,
                                                                      ArretDuCoeur& arret, std::string nom,
                                                                      std::string arguments) {
  coeur::RequeteNommee requete{std::move(nom), coeur::arguments_de_requete(std::move(arguments)),
                               maitre.drapeau_de_requete()};
  auto travail = [requete = std::move(requete)](
                     coeur::ContexteDuMaitre contexte) mutable -> boost::asio::awaitable<std::string> {
    std::function<boost::asio::awaitable<std::string>(coeur::ContexteDuMaitre, coeur::RequeteNommee)> tache;
    {
      auto etat = contexte.etat->emprunter();
      if (!etat->branchements || !etat->branchements->tache_de_requete) {
        coeur::erreur_fatale("service du maître non branché", "tache_de_requete");
      }
      tache = etat->branchements->tache_de_requete;
    }
    auto operation = tache(std::move(contexte), std::move(requete));
    std::string reponse = co_await std::move(operation);
    co_return reponse;
  };
  auto operation = sur_fil_maitre_sauf_arret(maitre, arret, std::move(travail));
  std::optional<std::string> reponse = co_await std::move(operation);
  co_return reponse;
}

}  // namespace orvath::bureau
