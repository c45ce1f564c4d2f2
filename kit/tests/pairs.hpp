#pragma once
// Test support: the independent peers of the kit's colour tests (numpy and
// CPython through tests/couleurs/pair.py, npm's wcag-contrast through node),
// run on files in a test's temporary folder (tests/soutien). Without its
// peer a test skips, or fails under CI=true (ORVATH_ABSENT).

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvath::kit::essai {

// The interpreter that has numpy: Debian's own, else the one on the path.
std::optional<std::string> python_avec_numpy();
bool node_avec_wcag();

// Runs a shell command; true when it exits with 0.
bool executer(const std::string& commande);

}  // namespace orvath::kit::essai
