#include "coeur/pont/transmetteur_de_crochet.hpp"

#include "coeur/maitre.hpp"

namespace orvath::coeur::pont {

TransmetteurDeCrochet::TransmetteurDeCrochet(std::shared_ptr<const Maitre> maitre, RecepteurDeCrochet recevoir)
    : maitre_(std::move(maitre)), recevoir_(std::move(recevoir)) {}

std::optional<std::string> TransmetteurDeCrochet::transmettre_requete_crochet(std::string ligne) const {
  return attendre_sur_fil_maitre(
      *maitre_, [recevoir = recevoir_, ligne = std::move(ligne)](
                    ContexteDuMaitre contexte) mutable -> boost::asio::awaitable<std::optional<std::string>> {
        auto operation = recevoir(std::move(contexte), std::move(ligne));
        std::optional<std::string> reponse = co_await std::move(operation);
        co_return reponse;
      });
}

std::optional<std::string> TransmetteurDeCrochet::transmettre_et_lacher(std::string ligne) && {
  auto reponse = transmettre_requete_crochet(std::move(ligne));
  maitre_.reset();
  return reponse;
}

}  // namespace orvath::coeur::pont
