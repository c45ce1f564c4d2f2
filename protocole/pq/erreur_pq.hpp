#pragma once

#include <string>

namespace orvath::protocole::pq {

// Refusal of a post-quantum operation: an input of the wrong size or one
// that the standard's input checks reject. The text is French and may be
// shown as is; no secret ever enters it.
struct ErreurPq {
  std::string message;
};

}  // namespace orvath::protocole::pq
