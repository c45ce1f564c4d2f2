#pragma once

// The messaging states that follow the user across their own devices, as
// the account loading hands them to the sync registry.

#include <memory>

#include "coeur/app/messagerie/gifs_favoris.hpp"
#include "coeur/app/messagerie/reglages_des_conversations.hpp"
#include "coeur/app/messagerie/reglages_synchronises.hpp"
#include "coeur/pont/registre_de_synchro.hpp"

namespace orvath::coeur::messagerie {

struct EtatsSynchronisesDeMessagerie {
  std::shared_ptr<GifsFavoris> gifs;
  std::shared_ptr<ProfilSynchronise> profil;
  std::shared_ptr<ReglagesDesConversations> reglages_des_conversations;
};

// Registers "gif-favori", "setting" and "conversation-setting", in this
// order, for the states given; a name already registered keeps its first
// domain (the registry's rule).
void inscrire_domaines_de_messagerie(pont::RegistreDeSynchro& registre,
                                     const EtatsSynchronisesDeMessagerie& etats);

}  // namespace orvath::coeur::messagerie
