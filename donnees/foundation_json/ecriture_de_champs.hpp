#pragma once

// Field writers shared by the record writers, so that identifiers,
// optional identifiers, identifier lists, colours and byte-string lists are
// written alike in every record. Each appends to the end of the object under
// construction and never reorders it; keys and texts are copied.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::donnees {

// Appends (cle, upper-case UUID text of `id`).
void ecrire_champ_uuid(ObjetEnConstruction& objet, std::string_view cle,
                       const OctetsUuid& id);

// Appends (cle, UUID text) when `id` is present; an absent identifier leaves
// the key out (never a null).
void inserer_uuid(ObjetEnConstruction& objet, std::string_view cle,
                  const std::optional<OctetsUuid>& id);

// Appends (cle, list of UUID texts in order); an empty sequence gives [].
void ecrire_champ_liste_uuid(ObjetEnConstruction& objet, std::string_view cle,
                             std::span<const OctetsUuid> ids);

// Appends ("couleur", list of reals, one per component in order). Every
// component is checked first: a NaN or infinite one fails with the writer's
// invalid-number error and nothing is appended.
std::expected<void, ErreurJson> ecrire_champ_couleur(ObjetEnConstruction& objet,
                                                              std::span<const double> composantes);

// A list of reals under `cle` when present, nothing when absent; a NaN or
// infinite element fails as above, appending nothing.
std::expected<void, ErreurJson> ecrire_champ_reels_optionnels(
    ObjetEnConstruction& objet, std::string_view cle,
    const std::optional<std::vector<double>>& reels);

// A list holding the standard Base64 text (with "=" padding) of each byte
// string, in order; an empty byte string gives the empty text.
Valeur liste_en_base64(std::span<const std::vector<std::uint8_t>> octets);

// Pushes the key's upper-case UUID text onto a flat dictionary being built
// ([key 1, record 1, key 2, record 2, ...]).
void ecrire_cle_uuid(const OctetsUuid& cle, Valeur::Liste& liste);

}  // namespace orvath::donnees
