#pragma once

// Shaping the texts that the supervision shows: cutting to a number of
// user-perceived characters (extended grapheme clusters), squeezing white
// space, and the plain form of a message written in Markdown. UTF-8 in and
// out; nothing depends on the process locale.

#include <cstddef>
#include <string>
#include <string_view>

namespace orvath::coeur::claude_code {

// The first `n` user-perceived characters of the text, joined back; a
// shorter text stays whole. No mark of the cut is added.
std::string couper_graphemes(std::string_view texte, std::size_t n);

// Every run of Unicode white space made one space, none at either end;
// then, when more than `n` user-perceived characters remain, the first
// `n` - 1 followed by "…".
std::string resserrer_texte(std::string_view texte, std::size_t n);

// The plain form of a Markdown message, each step over the whole text:
// "```" becomes one space; one to six "#" at the start of a line and the
// white space after them (line feeds included) are removed; "**", then
// "__", then every remaining backtick are removed.
std::string texte_sans_markdown(std::string_view texte);

}  // namespace orvath::coeur::claude_code
