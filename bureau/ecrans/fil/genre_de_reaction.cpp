#include "bureau/ecrans/fil/genre_de_reaction.hpp"

#include <array>
#include <utility>

namespace orvath::ecrans::fil {

using composants::zerval::reaction::GenreDeReaction;

std::optional<GenreDeReaction> genre_de_reaction_du_texte(std::string_view texte) {
  static constexpr std::array<std::pair<std::string_view, GenreDeReaction>, 8> table{{
      {"\u2764", GenreDeReaction::Adorer},
      {"\u2764\uFE0F", GenreDeReaction::Adorer},
      {"\U0001F44D", GenreDeReaction::Aimer},
      {"\U0001F44E", GenreDeReaction::NePasAimer},
      {"\U0001F602", GenreDeReaction::Rire},
      {"\u203C", GenreDeReaction::Souligner},
      {"\u203C\uFE0F", GenreDeReaction::Souligner},
      {"\u2753", GenreDeReaction::Questionner},
  }};
  for (const auto& [t, g] : table) {
    if (t == texte) return g;
  }
  return std::nullopt;
}

}  // namespace orvath::ecrans::fil
