#include "bureau/coeur/attente_du_maitre.hpp"

namespace orvath::bureau {

boost::asio::awaitable<std::optional<std::string>> requete_sauf_arret(const coeur::Maitre& maitre,
                                                                      ArretDuCoeur& arret, std::string nom,
                                                                      std::string arguments) {
  auto operation = sur_fil_maitre_sauf_arret(
      maitre, arret, coeur::TravailDeRequete(maitre, std::move(nom), std::move(arguments)));
  std::optional<std::string> reponse = co_await std::move(operation);
  co_return reponse;
}

}  // namespace orvath::bureau
