#pragma once

#include <string>

namespace orvath::kit::rendu_gpu {

// The failure of a text-system or atlas operation: the text is what the
// framework logs or shows; nothing else travels with it.
struct ErreurTexte {
  std::string message;

  friend bool operator==(const ErreurTexte&, const ErreurTexte&) = default;
};

}  // namespace orvath::kit::rendu_gpu
