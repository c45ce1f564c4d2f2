#include "coeur/app/commun/nom_d_auteur.hpp"

namespace orvath::coeur::commun {

std::string nom_d_auteur(const AnnuaireDAuteurs& annuaire, const donnees::OctetsUuid& identite) {
  if (annuaire.moi && *annuaire.moi == identite) return "Vous";
  for (const auto& [id, nom] : annuaire.contacts) {
    if (id == identite) return nom;
  }
  return "Quelqu'un";
}

}  // namespace orvath::coeur::commun
