// The canonical JSON form of request values: the one byte form of JSON
// values that are signed, hashed, sealed, kept as secrets or compared.
//
// No white space; object members sorted by the bytes of their keys (which
// is code-point order), at every level; integers in decimal; reals in their
// shortest round-trip digits, positional from 1e-5 to below 1e16 (always
// with a digit after the point) and in exponent form outside; strings with
// the minimal escapes (quotation mark, backslash, \b \t \n \f \r, \u00XX for
// the other bytes below 0x20), everything else as its UTF-8 bytes. The
// escaped variant also writes every "/" as "\/", keys included.
//
// Unrelated to the canonical field encoding (canon.hpp) and to the JSON
// dialect of the data files.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::protocole {

// The canonical form of `valeur` (plain variant). Cannot fail.
std::string json_canonique(const donnees::ValeurRequete& valeur);

// Appends the plain canonical form to `sortie`.
void ecrire_json_canonique(const donnees::ValeurRequete& valeur, std::string& sortie);

// Appends the escaped variant ("/" written "\/") to `sortie`.
void ecrire_json_canonique_echappe(const donnees::ValeurRequete& valeur, std::string& sortie);

// Appends `texte` as a JSON string of the escaped variant.
void ecrire_texte_json_echappe(std::string_view texte, std::string& sortie);

// For a JSON text holding an object: each member's name mapped to the plain
// canonical form of its value, in byte order of the names. Nothing when the
// text is not well-formed JSON or not an object. A name given twice keeps
// the later value (the general JSON reader's rule).
std::optional<std::map<std::string, std::string>> valeurs_canoniques_par_cle(std::string_view texte);

// {"generation": n}, such as {"generation":4} or {"generation":-1}.
std::string json_generation_canonique(std::int64_t generation);

}  // namespace orvath::protocole
