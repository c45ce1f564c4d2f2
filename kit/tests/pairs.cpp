#include "kit/tests/pairs.hpp"

#include <unistd.h>

#include <random>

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
  return std::filesystem::exists(std::filesystem::path(ORVATH_PAIRS) / "node_modules/wcag-contrast/package.json") &&
         executer("node --version >/dev/null 2>&1");
}

bool executer(const std::string& commande) { return std::system(commande.c_str()) == 0; }

DossierTemporaire::DossierTemporaire() {
  std::random_device alea;
  chemin_ = std::filesystem::temp_directory_path() /
            ("orvath-kit-" + std::to_string(::getpid()) + "-" + std::to_string(alea()));
  std::filesystem::create_directories(chemin_);
  std::filesystem::permissions(chemin_, std::filesystem::perms::owner_all);
}

DossierTemporaire::~DossierTemporaire() {
  std::error_code ec;
  std::filesystem::remove_all(chemin_, ec);
}

}  // namespace orvath::kit::essai
