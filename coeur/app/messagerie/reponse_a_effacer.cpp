#include "coeur/app/messagerie/reponse_a_effacer.hpp"

#include "donnees/requete/valeur_requete.hpp"
#include "protocole/json.hpp"

namespace orvath::coeur::messagerie {

std::string reponse_a_effacer_vide() {
  using donnees::ValeurRequete;
  return protocole::json_canonique(ValeurRequete::objet({
      {"notifications", ValeurRequete::tableau()},
      {"messages", ValeurRequete::tableau()},
      {"conversations", ValeurRequete::tableau()},
  }));
}

}  // namespace orvath::coeur::messagerie
