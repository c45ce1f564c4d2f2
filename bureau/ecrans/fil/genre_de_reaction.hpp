#pragma once

// The mascot reaction a message reaction stands for, by exact byte
// comparison: "❤" and "❤️" Adorer, "👍" Aimer, "👎" NePasAimer, "😂" Rire,
// "‼" and "‼️" Souligner, "❓" Questionner; any other text has none.

#include <optional>
#include <string_view>

#include "bureau/composants/zerval/reaction/mouvement.hpp"

namespace orvath::ecrans::fil {

std::optional<composants::zerval::reaction::GenreDeReaction> genre_de_reaction_du_texte(std::string_view texte);

}  // namespace orvath::ecrans::fil
