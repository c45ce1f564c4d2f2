#pragma once

#include <string_view>

namespace orvath::coeur {

// Whether the code point has the Unicode White_Space property.
bool est_espace_unicode(char32_t c) noexcept;

// `texte` without the Unicode white space at both ends (a view into it).
// Bytes that are not valid UTF-8 count as ordinary characters.
std::string_view rogner_espaces(std::string_view texte) noexcept;

}  // namespace orvath::coeur
