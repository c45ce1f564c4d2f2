#pragma once

// The name and photo that the user gives another person, kept in the
// messaging profile under that person's user identifier and carried to the
// user's other devices. Dialect form: "user" (UUID text, required),
// "name" (text, optional), "photo" (Base64 bytes, optional), in that
// order; absent fields are left out, and null reads as absent.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::messagerie {

struct PersonnalisationContact {
  donnees::OctetsUuid user{};
  std::optional<std::string> name;
  std::optional<std::vector<std::uint8_t>> photo;
  friend bool operator==(const PersonnalisationContact&, const PersonnalisationContact&) = default;
};

// The value must be an object ("un objet attendu, {} trouvé"); "user" is
// required ("missing field `user`", "UUID invalide : {}"); unknown keys
// are skipped. The record holds no date; the strategy is the document's.
std::expected<PersonnalisationContact, donnees::ErreurJson> lire_personnalisation(
    donnees::Valeur valeur, donnees::StrategieDate strategie);

donnees::Valeur ecrire_personnalisation(const PersonnalisationContact& personnalisation,
                                        donnees::StrategieDate strategie);

}  // namespace orvath::coeur::messagerie
