#pragma once

#include <string>

namespace orvath::cadriciel::plateforme {

// The failure of a platform operation, with the French text shown to the
// user or written to the log.
struct Erreur {
  std::string message;
};

}  // namespace orvath::cadriciel::plateforme
