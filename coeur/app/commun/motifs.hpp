#pragma once

// Regular expressions of the planner's phrase helpers: case-insensitive
// patterns through the process-wide cache, and the capture groups of a
// first match (which the cache's patterns do not give).
//
// Patterns are PCRE2 in UTF mode with Unicode properties, like every
// pattern of the core. A pattern that does not compile, or a match that
// cannot run, counts as no match: the callers treat a missing pattern as
// "does not match".

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "donnees/texte/motif.hpp"

namespace orvath::coeur::commun {

// The cached pattern for `source`, prefixed with "(?i)" when `insensible`;
// nullptr when it does not compile.
std::shared_ptr<const donnees::Motif> motif(std::string_view source, bool insensible);

// One text per group of a match, group 0 being the whole match; a group
// that took no part in the match is absent.
using Captures = std::vector<std::optional<std::string>>;

struct Capture {
  std::size_t debut = 0;  // bytes [debut, fin) of the whole match
  std::size_t fin = 0;
  Captures groupes;
};

// The first (leftmost) match of `source` (with "(?i)" in front when
// `insensible`) in `sujet`, with its groups; nothing when there is none or
// the pattern does not compile. Compiled patterns are kept for the life of
// the process, keyed by their text, and shared by all threads.
std::optional<Capture> capturer(std::string_view source, std::string_view sujet, bool insensible);

// The group's text read as a base-10 signed 64-bit integer with an
// optional "+" or "-" sign; nothing when the group took no part in the
// match or its text does not read entirely as such an integer.
std::optional<std::int64_t> entier_de_capture(const Captures& groupes, std::size_t groupe);

// A whole text read as above: an optional sign, then digits only; an empty
// text, a sign alone, another character or a value beyond 64 bits gives
// nothing.
std::optional<std::int64_t> lire_nombre(std::string_view texte);

}  // namespace orvath::coeur::commun
