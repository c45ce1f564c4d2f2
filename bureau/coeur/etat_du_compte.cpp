#include "bureau/coeur/etat_du_compte.hpp"

#include "coeur/maitre.hpp"

namespace orvath::bureau {

boost::asio::awaitable<std::optional<donnees::ValeurRequete>> lire_etat_du_compte(const coeur::Maitre& maitre) {
  const std::string reponse = co_await coeur::requete_nommee(maitre, "compte.etat", "{}");
  auto valeur = donnees::lire_json_general(reponse);
  if (!valeur) co_return std::nullopt;
  co_return std::move(*valeur);
}

}  // namespace orvath::bureau
