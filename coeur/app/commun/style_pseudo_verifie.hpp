#pragma once

// The check that every nickname style passes before it is stored or shown.
// The style is the profile appearance record (`ApparenceDeProfil`: version,
// accent colours, decoration, effect and plate references, and the style of
// the name's own text, `StylePseudo`). A style that fails is dropped as a
// whole; the record that carried it keeps its other fields.

#include <optional>
#include <string>
#include <vector>

#include "coeur/app/commun/apparence_de_profil.hpp"

namespace orvath::coeur::commun {

// True for no list, or a list of one or two colours, each exactly six
// hexadecimal digits of either case (no "#"); false for an empty list, three
// colours or more, or any other text.
bool couleurs_valides(const std::optional<std::vector<std::string>>& couleurs);

// The encoded style may not exceed this many bytes.
inline constexpr std::size_t taille_max_du_style_pseudo = 2048;

// The checked copy of the style, or nothing. Nothing when the style carries
// nothing (no colours, no reference, and a name style with neither font,
// colours nor effect); when its version is not 1; when its colours or its
// name style's colours fail `couleurs_valides`; when a reference has an
// identifier that is not 1 to 40 of "a"-"z", "0"-"9", "-" or a version
// outside 0..9999; or when its compact encoding (keys sorted, "/" left
// unescaped) exceeds 2,048 bytes. A name style that carries nothing is
// dropped from the copy.
std::optional<ApparenceDeProfil> ecrire_style_pseudo(const ApparenceDeProfil& style);

}  // namespace orvath::coeur::commun
