// The web links written in a text, as the display rules find them.
#pragma once

#include <string_view>
#include <vector>

namespace orvath::coeur::communautes {

// The links of the text, in order: each run that begins with "http://" or
// "https://" (any letter case) and goes to the next white space, without
// the closing punctuation that ends a sentence or a bracket (. , ; : ! ?
// ) ] } > " ' and the closing guillemet). Views into the text.
std::vector<std::string_view> liens_du_texte(std::string_view texte);

}  // namespace orvath::coeur::communautes
