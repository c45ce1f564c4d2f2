#pragma once

// The catalogue of the functions that the assistant may call on the user's
// behalf: a JSON object of 17 members, one per function, each with its
// "domaine", its "description" for the model, its "parametres" (name to a
// French hint) and its "obligatoires". The desktop never reads it; it hands
// it to the core each time the services start with an open account.

#include <string_view>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

// The catalogue text: UTF-8, two spaces of indentation a level, one member
// or element a line, ": " between key and value, "{}" and "[]" when empty,
// non-ASCII characters as they are, and a final new line.
extern const std::string_view catalogue_d_outils;

// The request that hands the catalogue to the core: "assistant.catalogue".
inline constexpr std::string_view requete_du_catalogue = "assistant.catalogue";

// Its arguments: {"texte": the catalogue text}.
donnees::ValeurRequete arguments_du_catalogue();

}  // namespace orvath::bureau
