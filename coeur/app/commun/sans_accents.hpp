#pragma once

// Accent folding: the case- and accent-free keys by which searches, label
// matches and alphabetical sorts of user text compare.

#include <string>
#include <string_view>

namespace orvath::coeur::commun {

// The text with the combining marks U+0300 to U+036F dropped and each
// precomposed Latin letter of the fixed folding table replaced by its ASCII
// base letter, in the same case; every other code point (Œ, ß, Ł, Greek,
// the capital Vietnamese letters with two marks...) is copied unchanged.
// The result is never longer than the text.
std::string sans_accents(std::string_view texte);

// The search key: `sans_accents` of the full Unicode lower case.
std::string plier_texte(std::string_view texte);

// True when the key of `a` sorts strictly before the key of `b` (UTF-8
// bytes, a prefix first).
bool ordre_sans_accents(std::string_view a, std::string_view b);

}  // namespace orvath::coeur::commun
