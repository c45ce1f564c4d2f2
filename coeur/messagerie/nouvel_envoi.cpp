#include "coeur/messagerie/nouvel_envoi.hpp"

#include "protocole/aleatoire.hpp"

namespace orvath::coeur::messagerie {

EnvoiEnAttente nouvel_envoi(std::string_view genre, protocole::VueOctets destination,
                            protocole::VueOctets corps, std::int64_t maintenant_ms) {
  EnvoiEnAttente envoi;
  protocole::MessageDeCompte& m = envoi.contenu;
  m.genre.assign(genre);
  m.id.resize(16);
  protocole::tirer_octets(m.id);
  m.destination.assign(destination.begin(), destination.end());
  m.creation = maintenant_ms < 0 ? 0 : static_cast<std::uint64_t>(maintenant_ms);
  m.corps.assign(corps.begin(), corps.end());
  return envoi;
}

}  // namespace orvath::coeur::messagerie
