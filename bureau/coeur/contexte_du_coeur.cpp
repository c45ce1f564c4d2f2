#include "bureau/coeur/contexte_du_coeur.hpp"

#include "bureau/coeur/etat_des_sources.hpp"
#include "bureau/coeur/vue_des_conversations.hpp"
#include "bureau/systeme/registre_d_images.hpp"
#include "coeur/fil/maintenant_en_ms.hpp"
#include "coeur/messagerie/hote_de_l_appareil.hpp"

namespace orvath::bureau {

ContexteDuCoeur::ContexteDuCoeur()
    : maintenant_ms([] { return coeur::maintenant_en_ms(); }),
      vue(std::make_shared<RegistreDeLaVue>()),
      fils_ouverts(std::make_shared<FilsOuverts>()),
      frappes(std::make_shared<Frappes>()),
      medias_affiches(std::make_shared<MediasAffiches>()),
      erreurs_des_fils(std::make_shared<ErreursDesFils>()),
      avatars_des_membres(std::make_shared<AvatarsDesMembres>()),
      profils_demandes(std::make_shared<ProfilsDemandes>()),
      images(std::make_shared<RegistreDImages>()) {}

void ContexteDuCoeur::journaliser(std::string ligne) const {
  if (compte) compte->journaliser(std::move(ligne));
}

}  // namespace orvath::bureau
