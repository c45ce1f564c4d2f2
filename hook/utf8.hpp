#pragma once
// UTF-8 helpers of the hook program: validation, lossy conversion of bytes
// that the system hands over (link targets, password entries) and decoding
// of Unicode scalar values.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvath::hook {

// The replacement character U+FFFD.
inline constexpr char32_t caractere_de_remplacement = 0xFFFD;

// True when the bytes are well-formed UTF-8 (no overlong form, no surrogate,
// nothing above U+10FFFF).
bool est_utf8_valide(std::string_view octets);

// The bytes as UTF-8 with each maximal ill-formed subpart replaced by one
// U+FFFD, as the Unicode standard recommends; valid input comes back as is.
std::string utf8_avec_remplacement(std::string_view octets);

// The length (1 to 4) of the well-formed sequence that starts at
// `position`, or 0 when the bytes there are ill-formed or cut short.
// Requires position < texte.size().
std::size_t longueur_utf8_valide(std::string_view texte, std::size_t position);

// Decodes the scalar value that starts at `position` and moves `position`
// past it. An ill-formed subpart gives U+FFFD and is skipped whole.
// Requires position < texte.size().
char32_t lire_scalaire(std::string_view texte, std::size_t& position);

// Appends the UTF-8 form of a scalar value.
void ajouter_scalaire(std::string& sortie, char32_t scalaire);

}  // namespace orvath::hook
