#pragma once
// The room choices of a community management sheet's pickers.

#include <string>
#include <string_view>
#include <vector>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur::relais {

struct ChoixDeSalon {
  // The room identifier; empty for the first choice.
  std::string valeur;
  std::string etiquette;

  friend bool operator==(const ChoixDeSalon&, const ChoixDeSalon&) = default;
};

// "Aucun" first, then one choice per element of the list under `membre`
// (when `objet` holds one): the element's "id" text as value (empty
// otherwise), its "nom" text as label ("# " before it when `diese`; a
// missing or non-text name counts as empty). The text rooms come from
// "salonsTexte" with `diese`, the voice rooms from "salonsVocaux" without.
std::vector<ChoixDeSalon> choix_de_salons(const donnees::ValeurRequete& objet, std::string_view membre, bool diese);

}  // namespace orvath::coeur::relais
