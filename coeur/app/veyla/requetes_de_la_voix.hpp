#pragma once

// The assistant's voice requests that the platform side polls:
// "veyla.aDire" (a written answer made ready to be read aloud) and
// "veyla.motDAppel" (the request spoken after the wake word).

#include <string>
#include <string_view>

#include "coeur/pont/pont.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur::veyla {

// The answer to a voice request, from the argument's "texte" member (the
// empty text when the argument is not an object or the member is missing or
// not a string): for "veyla.motDAppel", {"demande": the request after the
// wake word, or null}; for any other name, {"texte": the text made ready for
// speech}. Canonical JSON.
std::string reponse_texte_veyla(std::string_view nom, const donnees::ValeurRequete& argument);

// The handler of those two names (register it for `pont::Famille::Annonces`);
// arguments that do not read count as the empty text. Every other name is
// passed on to the handlers of its feature.
pont::TraitantDeFamille requetes_d_ajouts();

}  // namespace orvath::coeur::veyla
