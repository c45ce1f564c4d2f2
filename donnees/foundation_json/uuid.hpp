#pragma once

// UUIDs in the dialect: 16 bytes, written as the 36-character text of 32
// hexadecimal digits in groups of 8, 4, 4, 4 and 12 separated by "-";
// written in upper case, read in either case.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::donnees {

using OctetsUuid = std::array<std::uint8_t, 16>;

// The bytes of a UUID text, or nothing for any other text.
std::optional<OctetsUuid> lire_uuid(std::string_view texte);

// The upper-case 36-character text.
std::string uuid_en_texte(const OctetsUuid& uuid);

// An optional UUID member read from a request value: null gives absent, a
// text goes through `lire_uuid` and fails with "UUID invalide : {texte}"
// when refused; another kind fails with the request-value type error
// (expecting "a string").
std::expected<std::optional<OctetsUuid>, std::string> uuid_optionnel_depuis_json(
    const ValeurRequete& valeur);

}  // namespace orvath::donnees
