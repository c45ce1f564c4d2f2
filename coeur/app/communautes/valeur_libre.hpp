#pragma once

// Free values: a JSON-dialect value that a record carries without
// interpreting it (a community message's "integration", a profile's
// "theme"), read back in a normal form.

#include <expected>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::communautes {

// The value with its numbers normalised (an unsigned integer up to 2^63 - 1
// becomes signed, a larger one stays unsigned, a 32-bit real is widened)
// and, in every object, only the first entry of a repeated key kept; order
// is kept everywhere. Callers pass null as "none" before calling.
std::expected<donnees::Valeur, donnees::ErreurJson> relire_valeur(donnees::Valeur valeur,
                                                                  donnees::StrategieDate strategie);

}  // namespace orvath::coeur::communautes
