#pragma once
// Runs a helper program (found through PATH) to its end: standard input
// from the given bytes (or empty), standard output and standard error
// captured or discarded. The child starts with an empty signal mask and
// default signal actions, and inherits no descriptor of ours beyond the
// three standard ones: every other descriptor is close-on-exec.

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace orvath::bureau {

struct SortieDeProcessus {
  bool termine = false;  // ended by exit (not by a signal)
  int statut = -1;       // its exit status when `termine`
  std::string sortie;
  std::string erreurs;
};

struct LancementDeProcessus {
  std::string programme;
  std::vector<std::string> arguments;  // after the program's name
  std::optional<std::string> entree;    // written whole, then closed
  bool capturer = true;                 // false: outputs to /dev/null
};

// The outcome, or the system error number when the program cannot be
// started (not found, not executable) or waited for.
std::expected<SortieDeProcessus, int> executer_processus(const LancementDeProcessus& lancement);

}  // namespace orvath::bureau
