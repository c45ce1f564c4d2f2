#pragma once

// Starting a desktop helper program (the handler of a web address) without
// waiting for it:
//
//   auto r = lancer_sans_attendre({"xdg-open", "https://exemple.fr/"});
//
// The program is looked up in PATH and gets its arguments as they are,
// never through a shell; it starts with an empty signal mask and the
// default handlers, and inherits none of our descriptors (all are opened
// close-on-exec). A thread of its own reaps it when it ends.

#include <expected>
#include <string>
#include <vector>

#include "cadriciel/plateforme/erreur.hpp"

namespace orvath::cadriciel::plateforme {

std::expected<void, Erreur> lancer_sans_attendre(const std::vector<std::string>& argv);

}  // namespace orvath::cadriciel::plateforme
