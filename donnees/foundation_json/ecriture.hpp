#pragma once

// The dialect's text writer: a `Valeur` into the dialect's text, byte for
// byte as the account's other devices write it.
//
// Layout, for a value at depth d (the top value at 0; elements and member
// values one deeper), I(d) being 2 x d spaces:
// - compact: "[" elements separated by "," "]", "{" entries "key":value
//   separated by "," "}", "[]" and "{}" when empty; no space anywhere;
// - pretty (`indente`): "[" then for each element a new line, I(d+1) and the
//   element, "," after every one but the last, then a new line, I(d), "]";
//   objects alike with "key" : value; an empty list or object spans three
//   lines: "[", an empty line, I(d) "]".
// Texts are copied as UTF-8, with escapes only for the quotation mark, the
// backslash, '/' (as "\/" unless `barres_non_echappees`), and the bytes
// below 0x20 ("\b", "\t", "\n", "\f", "\r", else "\u00xx" in lower case).
// Numbers are laid out as described in nombres.hpp. The output has no
// byte-order mark and no final new line.
//
// The only failure is a NaN or infinite real anywhere in the value:
// `NombreInvalide`, writing stopping at that number.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::donnees {

struct OptionsEcriture {
  // Object entries in the byte order of their keys (a prefix first, equal
  // keys in their stored order, every entry written), at every level.
  bool cles_triees = false;
  // '/' written as itself instead of "\/".
  bool barres_non_echappees = false;
  // The pretty layout.
  bool indente = false;
};

// The value's text in a new buffer (started with room for 256 bytes).
std::expected<std::vector<std::uint8_t>, ErreurJson> ecrire_valeur_octets(
    const Valeur& valeur, OptionsEcriture options = {});
// The same, as a std::string (convenient where the text is kept as text).
std::expected<std::string, ErreurJson> ecrire_valeur_texte(const Valeur& valeur,
                                                          OptionsEcriture options = {});

// Appends the value's text to the caller's buffer; `profondeur` is the
// indentation level at which the value stands (0 for a whole document). On
// error the buffer keeps what was appended before the fault, which the
// caller discards.
std::expected<void, ErreurJson> ecrire_valeur(std::vector<std::uint8_t>& tampon,
                                              const Valeur& valeur, OptionsEcriture options,
                                              std::size_t profondeur = 0);
std::expected<void, ErreurJson> ecrire_valeur(std::string& tampon, const Valeur& valeur,
                                              OptionsEcriture options,
                                              std::size_t profondeur = 0);

// Appends a text between quotation marks with the escapes above.
void escape_string(std::vector<std::uint8_t>& tampon, std::string_view texte,
                   bool barres_non_echappees);
void escape_string(std::string& tampon, std::string_view texte, bool barres_non_echappees);

}  // namespace orvath::donnees
