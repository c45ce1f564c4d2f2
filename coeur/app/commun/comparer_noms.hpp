#pragma once

#include <compare>
#include <string_view>

namespace orvath::coeur::commun {

// The order of two names as people expect it: their folded forms (the full
// Unicode lower case, then the accents folded away) compared byte by byte,
// a folded form that is a prefix of the other coming first; when the folded
// forms are equal, the names as given decide the same way. Never fails;
// equal only for equal bytes.
std::strong_ordering comparer_noms(std::string_view a, std::string_view b);

}  // namespace orvath::coeur::commun
