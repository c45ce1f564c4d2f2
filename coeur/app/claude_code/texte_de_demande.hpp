#pragma once

// The texts that describe one tool use of the coding agent, made from the
// tool's name and its input object: the whole text, its one-line summary
// and its detail cut for display. The tool input itself is never kept.

#include <string>
#include <string_view>

#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::claude_code {

// The first member of the tool's own list whose value is a text; for
// another tool, or when none of them is a text, the first member in byte
// order of the keys whose value is a text; empty when there is none. A
// repeated key counts by its first occurrence. `entree` that is not an
// object gives the empty text.
std::string texte_de_demande(std::string_view outil, const donnees::Valeur& entree);

// The first non-empty line of the text; past 160 user-perceived characters,
// its first 159 followed by "…".
std::string resume_du_texte(std::string_view texte);
std::string resume_de_demande(std::string_view outil, const donnees::Valeur& entree);

// The whole text up to 2,000 user-perceived characters; else its first
// 2,000, a line feed and "… texte coupé : encore N lignes" (N the line
// feeds of the part cut off) or, when that part has no line feed, "… texte
// coupé : encore N caractères".
std::string detail_du_texte(std::string_view texte);
std::string detail_de_demande(std::string_view outil, const donnees::Valeur& entree);

}  // namespace orvath::coeur::claude_code
