#pragma once

// Readable verdicts in test failure messages.

#include "coeur/app/claude_code/verdict.hpp"

#include <ostream>

namespace orvath::coeur::claude_code {

inline void PrintTo(const VerdictDeRisque& v, std::ostream* os) {
  *os << '"' << v.libelle << '"' << (v.dangereux ? " (dangereux)" : "");
}

}  // namespace orvath::coeur::claude_code
