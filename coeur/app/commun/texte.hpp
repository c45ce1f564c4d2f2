#pragma once

// Unicode text helpers of the planner's phrases and titles (UTF-8 in and
// out). `majuscule_initiale` and `rogner_espaces` leave invalid UTF-8 as it
// is; `en_minuscules` turns each invalid sequence into U+FFFD.

#include <string>
#include <string_view>

namespace orvath::coeur::commun {

// The text with its first character in Unicode upper case (the full
// mapping: "ß" gives "SS"), the rest unchanged; an empty text stays empty.
std::string majuscule_initiale(std::string_view texte);

// The full Unicode lower-case mapping of the whole text (final sigma
// included), independent of any locale.
std::string en_minuscules(std::string_view texte);

// The text without the characters of the Unicode White_Space property at
// both ends.
std::string_view rogner_espaces(std::string_view texte);

}  // namespace orvath::coeur::commun
