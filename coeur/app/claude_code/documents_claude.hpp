#pragma once

// The two documents that the coding-agent screens read: the state document
// of "claude.etat" (live sessions, the current request, the automatic
// approval, the notices, the sound switch) and the history list of
// "claude.historique". Built in one pass over the live state; dates are
// milliseconds since 1970-01-01; an optional member without a value is
// left out, never written as null.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "coeur/app/claude_code/etat_claude.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::claude_code {

// The label of a tool for the request: "Commande", "Lecture de fichier"…,
// "Outil externe · {server}" for "mcp__{server}__…", else the name itself.
std::string libelle_d_outil(std::string_view outil);

// Appends "hote": {"pid", "nom", "chemin"} when the host is present.
void ecrire_champ_hote(donnees::ObjetEnConstruction& objet, const std::optional<Hote>& hote);

// The state document as compact text; `son` is the sound setting read as a
// boolean; `maintenant` the clock (Unix seconds). The writer's error text
// when a date is not finite.
std::expected<std::string, std::string> document_d_etat(const EtatClaude& etat, bool son, double maintenant);

// The history, newest first.
std::expected<std::string, std::string> document_d_historique(const EtatClaude& etat);

}  // namespace orvath::coeur::claude_code
