#include "coeur/app/veyla/requetes_de_la_voix.hpp"

#include <utility>

#include "coeur/app/veyla/parole.hpp"
#include "protocole/json.hpp"

namespace orvath::coeur::veyla {

using donnees::ValeurRequete;

std::string reponse_texte_veyla(std::string_view nom, const ValeurRequete& argument) {
  std::string_view texte;
  if (const ValeurRequete* membre = argument.trouver("texte")) {
    if (const std::string* t = membre->comme_texte()) texte = *t;
  }
  if (nom == "veyla.motDAppel") {
    auto demande = demande_apres_mot_d_appel(texte);
    return protocole::json_canonique(
        ValeurRequete::objet({{"demande", demande ? ValeurRequete(std::move(*demande)) : ValeurRequete()}}));
  }
  return protocole::json_canonique(ValeurRequete::objet({{"texte", ValeurRequete(texte_pour_la_parole(texte))}}));
}

pont::TraitantDeFamille requetes_d_ajouts() {
  return [](ContexteDuMaitre, const pont::RequeteDePont& requete) -> boost::asio::awaitable<pont::ReponseDePont> {
    if (requete.nom != "veyla.aDire" && requete.nom != "veyla.motDAppel") co_return pont::ReponseDePont::suivant();
    auto arguments = donnees::lire_json_general(requete.arguments);
    const ValeurRequete argument = arguments ? std::move(*arguments) : ValeurRequete();
    co_return pont::ReponseDePont::reponse(reponse_texte_veyla(requete.nom, argument));
  };
}

}  // namespace orvath::coeur::veyla
