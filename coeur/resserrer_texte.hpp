#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvath::coeur {

inline constexpr std::size_t longueur_maximale_resserree = 80;

// Tidies a short text received from the platform: cuts it at every Unicode
// white space or control character (U+0000 to U+001F, U+007F to U+009F),
// drops the empty pieces, joins the others with one space and keeps the
// first 80 characters (Unicode scalar values). Invalid UTF-8 sequences are
// read as U+FFFD.
std::string resserrer_texte(std::string_view texte);

}  // namespace orvath::coeur
