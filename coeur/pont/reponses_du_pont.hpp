#pragma once

// The answer texts and values that the bridge and its families build: the
// error object, the texts of names that nobody serves, and the small
// {"ok": ...} objects of the assistant's tools.
//
// Every answer text is compact JSON. A text put into an answer may come
// from the desktop (a request name) or from a file: bytes that are not
// valid UTF-8 are replaced by U+FFFD, so that the answer always reads back.

#include <string>
#include <string_view>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur::pont {

// {"erreur": texte}. (`est_reponse_d_erreur` of coeur/reponses_retenues.hpp
// recognises it by its first 9 bytes.)
std::string reponse_erreur(std::string_view texte);

// "fonction inconnue : {nom}": a name outside the method table.
std::string texte_fonction_inconnue(std::string_view nom);
// A name of the method table that no handler serves yet.
std::string texte_fonction_pas_encore_servie(std::string_view nom);
// A name that only the desktop program answers.
std::string texte_fonction_du_bureau(std::string_view nom);
// A request that needs an account while the core has none.
std::string texte_sans_compte(std::string_view nom);

// The error answer for a name that no handler took: unknown outside the
// method table, answered by the desktop for the desktop's own names, not
// yet served for a name of the table.
std::string verifier_methode(std::string_view nom);

// The error answer of `texte_sans_compte`.
std::string reponse_sans_compte(std::string_view nom);

// {"ok": true} followed by `membres` in their order (a key given twice
// keeps its first place and its last value).
donnees::ValeurRequete reponse_ok(donnees::ValeurRequete::Membres membres = {});

// {"ok": false, "erreur": texte}.
donnees::ValeurRequete reponse_echec(std::string_view texte);

}  // namespace orvath::coeur::pont
