#include "coeur/app/messagerie/domaines_de_messagerie.hpp"

namespace orvath::coeur::messagerie {

void inscrire_domaines_de_messagerie(pont::RegistreDeSynchro& registre,
                                     const EtatsSynchronisesDeMessagerie& etats) {
  if (etats.gifs) registre.consulter_registre_synchro(std::make_shared<DomaineGifFavori>(etats.gifs));
  if (etats.profil) registre.consulter_registre_synchro(std::make_shared<DomaineReglage>(etats.profil));
  if (etats.reglages_des_conversations) {
    registre.consulter_registre_synchro(
        std::make_shared<DomaineReglagesConversations>(etats.reglages_des_conversations));
  }
}

}  // namespace orvath::coeur::messagerie
