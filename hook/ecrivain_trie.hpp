#pragma once
// The sorted JSON writer: every JSON text that leaves the hook program.
// Compact output (no white space), object members in the natural key
// order, every "/" written "\/", finite non-zero floats with 17
// significant digits. Equal values always give equal bytes.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hook/valeur_json.hpp"

namespace orvath::hook {

// Appends the text of `valeur`; never fails.
void ecrire_json_trie(const Valeur& valeur, std::string& sortie);

// Appends `texte` (UTF-8) as a quoted, escaped JSON string.
void ecrire_texte_json(std::string_view texte, std::string& sortie);

// The number of bytes `ecrire_json_trie` appends for `valeur`, and
// `ecrire_texte_json` for `texte`, computed without writing or sorting
// anything: the order of members does not change the length.
std::size_t taille_json_triee(const Valeur& valeur);
std::size_t taille_texte_json(std::string_view texte);

// Appends the 17-significant-digit form of a float ("null" when it is NaN
// or infinite, "0" and "-0" for the zeros).
void ecrire_reel(double reel, std::string& sortie);

// The text of a number without the trailing zeros of its fraction, then
// without a trailing point; a text without "." is returned unchanged.
std::string_view rogner_reel(std::string_view nombre);

// One element of a key's comparison form.
struct JetonDeCle {
  // Kinds in their order: punctuation before digit runs before letters
  // before other characters.
  enum class Genre : std::uint8_t { ponctuation, chiffres, lettre, autre };
  Genre genre;
  char32_t valeur = 0;         // rank, lower-case letter or code point
  std::string_view chiffres;   // digit run without its leading zeros
};

struct FormeDeCle {
  std::vector<JetonDeCle> jetons;
  std::vector<std::uint32_t> zeros_de_tete;  // one per digit run
  std::vector<std::uint8_t> casses;          // one per letter: 1 upper, 0 lower
};

// The comparison form of a key; its digit tokens view into `cle`, which
// must outlive it.
FormeDeCle decouper_cle(std::string_view cle);

// The natural key order: digit runs by numeric value, letters without
// regard to case, punctuation by a fixed rank, then leading zeros, case
// and bytes as tie-breakers. Total: only identical keys compare equal.
std::strong_ordering comparer_cles_naturel(std::string_view a, std::string_view b);

// The same comparison on forms already built from `a` and `b`.
std::strong_ordering comparer_formes(const FormeDeCle& forme_a, std::string_view a,
                                     const FormeDeCle& forme_b, std::string_view b);

}  // namespace orvath::hook
