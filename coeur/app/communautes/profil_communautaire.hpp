#pragma once

// The profile appearance as the community side sends it: the record's text
// in the dialect, compact.

#include <expected>
#include <string>

#include "coeur/app/commun/apparence_de_profil.hpp"
#include "donnees/foundation_json/erreur_json.hpp"

namespace orvath::coeur::communautes {

std::expected<std::string, donnees::ErreurJson> profil_communautaire_json(
    const commun::ApparenceDeProfil& apparence);

}  // namespace orvath::coeur::communautes
