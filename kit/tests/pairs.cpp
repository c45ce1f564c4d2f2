#include "kit/tests/pairs.hpp"
#include "tests/soutien/chemins.hpp"

#include <cstdlib>
#include <filesystem>

namespace orvath::kit::essai {

std::optional<std::string> python_avec_numpy() {
  static const std::optional<std::string> trouve = []() -> std::optional<std::string> {
    for (const char* p : {"/usr/bin/python3", "python3"}) {
      if (executer(std::string(p) + " -c 'import numpy' >/dev/null 2>&1")) return std::string(p);
    }
    return std::nullopt;
  }();
  return trouve;
}

bool node_avec_wcag() {
  return std::filesystem::exists(std::filesystem::path(orvath::essais::pairs()) / "node_modules/wcag-contrast/package.json") &&
         executer("node --version >/dev/null 2>&1");
}

bool executer(const std::string& commande) { return std::system(commande.c_str()) == 0; }

}  // namespace orvath::kit::essai
