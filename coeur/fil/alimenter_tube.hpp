#pragma once

#include <expected>
#include <string>
#include <system_error>
#include <vector>

namespace orvath::coeur {

// Why the writing stopped: the system's error, or a write that took nothing.
struct ErreurDEcriture {
  std::error_code code;
  std::string texte;
};

// Body of the pipe feeder thread: writes all of `octets` into the writing
// end `descripteur` (owned), retrying writes interrupted by a signal, then
// closes it whatever happened so that the reader sees the end of its input.
// A reader that has gone away gives the write error (EPIPE), never a signal
// that ends the process. A write that takes zero bytes gives "failed to
// write whole buffer".
std::expected<void, ErreurDEcriture> alimenter_tube(int descripteur, std::vector<unsigned char> octets);

}  // namespace orvath::coeur
