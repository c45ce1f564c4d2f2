#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace orvath::protocole::pq {

// Where the post-quantum operations take their random bytes: a callable
// that fills the span it is given. Every draw of this module goes through
// one, in the order the standards prescribe, so a test can replay a draw;
// callers holding another kind of source wrap it in a lambda.
using TirageAleatoire = std::function<void(std::span<std::uint8_t>)>;

// The operating system's cryptographic generator (getrandom). A failure of
// the generator cannot be turned into a weak key: the process stops.
TirageAleatoire tirage_systeme();

}  // namespace orvath::protocole::pq
