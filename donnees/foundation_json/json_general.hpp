#pragma once

// Conversion between dialect values and request values (the general JSON
// values of bridge requests and answers and of relay bodies).
//
// Request value to dialect value: null, booleans and texts as such; an
// integer from 0 to 2^63-1 or negative as `Entier`, from 2^63 to 2^64-1 as
// `NonSigne`; a real as `Reel`; arrays and objects in their order.
// Dialect value to request value: `Entier` and `NonSigne` as integers,
// `Reel` as a real and `Reel32` widened exactly (NaN or infinite: null);
// an object through the typed object reader, so that of a repeated key
// only the first entry survives, in the order of first occurrence.
// Dates need no rule: they are numbers or texts already.

#include <expected>
#include <string>

#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/foundation_json/valeur.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::donnees {

// The dialect text of a request value, compact, entries in their order,
// '/' escaped; on failure the displayed form of the dialect error.
std::expected<std::string, std::string> ecrire_json_general(const ValeurRequete& valeur);

std::expected<Valeur, ErreurJson> valeur_depuis_json_general(const ValeurRequete& valeur);

std::expected<ValeurRequete, ErreurJson> json_general_depuis_valeur(Valeur valeur);

// The 16 bytes of a request value holding a UUID text. Another kind fails
// with the request-value type error expecting "a string"; a text that is
// not a UUID with "UUID invalide : {texte}". The value is consumed.
std::expected<OctetsUuid, std::string> uuid_depuis_json(ValeurRequete valeur);

}  // namespace orvath::donnees
