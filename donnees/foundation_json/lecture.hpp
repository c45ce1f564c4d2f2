#pragma once

// The dialect's text reader: the bytes of a document (a state file, a state
// document, a record received from another device) into one `Valeur`.
//
// The grammar is JSON's (RFC 8259). On top of it the reader
// - keeps integers apart from reals and signed from unsigned: an integer
//   text that fits in int64_t gives `Entier` (except "-0", which gives the
//   real -0.0), one from 2^63 to 2^64-1 gives `NonSigne`, every other number
//   gives a correctly rounded `Reel` (never `Reel32`); a magnitude beyond
//   binary64 is refused with "nombre trop grand", one too small reads as
//   zero;
// - keeps every entry of an object, repeated keys included, in order;
// - allows 512 levels of nesting below the top value;
// - accepts "\u+041" as "\u0041" and refuses unpaired surrogate escapes and
//   texts that are not valid UTF-8;
// - takes only space, tab, line feed and carriage return as whitespace.
// Every failure is an `ErreurJson` of kind `Lecture` whose message is
// "{texte} (octet {position})", the position being the 0-based index of the
// byte at which the fault was found.

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::donnees {

std::expected<Valeur, ErreurJson> lire_valeur_octets(std::span<const std::uint8_t> octets);
std::expected<Valeur, ErreurJson> lire_valeur_octets(std::string_view texte);

}  // namespace orvath::donnees
