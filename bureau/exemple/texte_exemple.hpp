#pragma once
// Small text steps of the sample data, on UTF-8 texts with the Unicode
// White_Space set as white space.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvath::bureau::exemple {

// The code point at `position` and the byte length of its sequence; an
// invalid byte reads as itself, one byte long.
std::pair<char32_t, std::size_t> caractere_a(std::string_view texte, std::size_t position) noexcept;

// The first word: white space at the start skipped, up to the next white
// space; empty for a blank text.
std::string_view premier_mot(std::string_view texte) noexcept;

// The text without white space at both ends.
std::string_view rogner(std::string_view texte) noexcept;

// The byte offset of the first occurrence of `aiguille` (the mentions'
// ranges), or npos.
std::size_t premiere_occurrence(std::string_view texte, std::string_view aiguille) noexcept;

}  // namespace orvath::bureau::exemple
