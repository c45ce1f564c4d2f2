#pragma once
// The hook program's JSON reader: standard JSON (RFC 8259) read strictly,
// for the agent's event on standard input and the desktop program's reply.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "hook/valeur_json.hpp"

namespace orvath::hook {

// Nesting accepted: at most this many levels of arrays and objects.
inline constexpr std::size_t profondeur_json_maximale = 128;

struct ErreurJson {
  std::string message;  // French text
  std::size_t position; // byte offset where reading stopped
};

// Reads exactly one JSON value. Only space, tab, line feed and carriage
// return may surround it. Strings must be valid UTF-8 (escapes included: a
// lone surrogate is refused). An integer without fraction or exponent is
// kept as an unsigned 64-bit integer when it is non-negative and fits, as
// a signed 64-bit integer when it is negative and fits; every other number
// is a 64-bit float ("-0" is the float negative zero, so it is written back
// as "-0"). A number too large for a float is refused; one too small
// becomes a zero of its sign. A repeated key keeps its last value.
std::expected<Valeur, ErreurJson> lire_json(std::string_view texte);

}  // namespace orvath::hook
