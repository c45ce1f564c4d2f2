#pragma once
// Test support: the independent peers of the kit's colour tests (numpy and
// CPython through tests/couleurs/pair.py, npm's wcag-contrast through node),
// run on files in a private temporary folder. Without its peer a test
// skips, or fails under CI=true.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace orvath::kit::essai {

inline bool en_integration_continue() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// The interpreter that has numpy: Debian's own, else the one on the path.
std::optional<std::string> python_avec_numpy();
bool node_avec_wcag();

// Runs a shell command; true when it exits with 0.
bool executer(const std::string& commande);

// A fresh folder of the test, removed at the end.
class DossierTemporaire {
 public:
  DossierTemporaire();
  ~DossierTemporaire();
  const std::filesystem::path& chemin() const { return chemin_; }

 private:
  std::filesystem::path chemin_;
};

}  // namespace orvath::kit::essai

// Skips, or fails under CI=true, with the message.
#define ORVATH_PAIR_ABSENT(message)                                           \
  do {                                                                        \
    if (::orvath::kit::essai::en_integration_continue()) FAIL() << (message); \
    GTEST_SKIP() << (message);                                                \
  } while (0)
