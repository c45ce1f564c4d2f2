#include "coeur/app/claude_code/traitant_sessions.hpp"

#include "donnees/foundation_json/json_general.hpp"

namespace orvath::coeur::claude_code {

namespace {

boost::asio::awaitable<pont::ReponseDePont> servir(std::shared_ptr<ServiceDesSessions> service, std::string nom,
                                                   std::string arguments) {
  auto tache = filtre_pont_claude_sessions(std::move(service), nom, arguments);
  if (!tache) co_return pont::ReponseDePont::suivant();
  ReponseDesSessions reponse = co_await std::move(*tache);
  if (!reponse) co_return pont::ReponseDePont::erreur(std::move(reponse.error()));
  auto texte = donnees::ecrire_json_general(*reponse);
  if (!texte) co_return pont::ReponseDePont::erreur(std::move(texte.error()));
  co_return pont::ReponseDePont::reponse(std::move(*texte));
}

boost::asio::awaitable<pont::ReponseDePont> passer() { co_return pont::ReponseDePont::suivant(); }

}  // namespace

pont::TraitantDeFamille traitant_des_sessions(AccesAuServiceDesSessions acces) {
  return [acces = std::move(acces)](ContexteDuMaitre contexte,
                                    const pont::RequeteDePont& requete) -> boost::asio::awaitable<pont::ReponseDePont> {
    if (!est_requete_des_sessions(requete.nom)) return passer();
    return servir(acces(contexte), requete.nom, requete.arguments);
  };
}

}  // namespace orvath::coeur::claude_code
