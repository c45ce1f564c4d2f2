#include "coeur/app/communautes/profil_communautaire.hpp"

#include "donnees/foundation_json/ecriture.hpp"

namespace orvath::coeur::communautes {

std::expected<std::string, donnees::ErreurJson> profil_communautaire_json(
    const commun::ApparenceDeProfil& apparence) {
  auto valeur = commun::ecrire_apparence_de_profil(donnees::StrategieDate{}, apparence);
  if (!valeur) return std::unexpected(std::move(valeur.error()));
  return donnees::ecrire_valeur_texte(*valeur);
}

}  // namespace orvath::coeur::communautes
