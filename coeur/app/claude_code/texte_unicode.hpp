#pragma once

// Unicode text helpers of the coding-agent supervision: white space,
// lower case, user-perceived characters and lossy UTF-8. Every function
// takes and gives UTF-8; none of them depends on the process locale.

#include <cstddef>
#include <string>
#include <string_view>

#include "donnees/utf8.hpp"

namespace orvath::coeur::claude_code {

// The text without the characters of Unicode's White_Space property at
// both ends. A view into the argument.
std::string_view rogner_espaces(std::string_view texte);

// The full Unicode lower case of the text (root locale: "İ" gives "i̇").
// Invalid UTF-8 sequences are kept byte for byte.
std::string en_minuscules(std::string_view texte);

// The number of extended grapheme clusters of the text.
std::size_t compter_graphemes(std::string_view texte);

// The text without its first `n` extended grapheme clusters; empty when
// it has `n` clusters or fewer. A view into the argument.
std::string_view sauter_graphemes(std::string_view texte, std::size_t n);

// The bytes read as UTF-8, each maximal invalid sequence replaced by
// U+FFFD (the data layer's).
using donnees::utf8_avec_remplacement;

}  // namespace orvath::coeur::claude_code
