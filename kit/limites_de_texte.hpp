#pragma once

// Where the text input's caret moves: grapheme clusters and words of UTF-8
// text, by the Unicode segmentation rules (UAX #29, through ICU). A word
// step passes over segments made only of spaces or punctuation: it stops
// at the edges of segments holding a letter or a digit (the Alphabetic or
// Numeric property).
//
//   next_grapheme("e\u0301t", 0) == 3     // the accent goes with its letter
//   previous_word("foo, bar", 5) == 0     // ", " is stepped over
//   next_word("foo, bar", 3) == 8
//
// Offsets are byte offsets; an offset inside a character is taken as it
// is. Thread-safe (each thread keeps its own iterators).

#include <cstddef>
#include <string_view>
#include <vector>

namespace orvath::kit {

// The first grapheme boundary after the offset (the text's length when
// there is none), and the last one before it (0 when there is none).
std::size_t next_grapheme(std::string_view texte, std::size_t offset);
std::size_t previous_grapheme(std::string_view texte, std::size_t offset);
// The end of the first word segment ending after the offset that holds a
// letter or a digit (the text's length when there is none), and the start
// of the last one starting before it (0 when there is none).
std::size_t next_word(std::string_view texte, std::size_t offset);
std::size_t previous_word(std::string_view texte, std::size_t offset);

// Every boundary, 0 and the length included.
std::vector<std::size_t> grapheme_boundaries(std::string_view texte);
std::vector<std::size_t> word_boundaries(std::string_view texte);

}  // namespace orvath::kit
