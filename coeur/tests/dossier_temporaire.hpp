#pragma once

// A fresh private folder for one test, removed with everything in it when
// the test ends.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace orvath::coeur::essais {

class DossierTemporaire {
 public:
  DossierTemporaire() {
    std::string modele = (std::filesystem::temp_directory_path() / "orvath-essai-XXXXXX").string();
    if (::mkdtemp(modele.data()) == nullptr) throw std::system_error(errno, std::generic_category());
    chemin_ = modele;
  }
  ~DossierTemporaire() {
    std::error_code erreur;
    std::filesystem::remove_all(chemin_, erreur);
  }
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;

  const std::filesystem::path& chemin() const { return chemin_; }
  std::filesystem::path operator/(const std::filesystem::path& nom) const { return chemin_ / nom; }

  void ecrire(const std::filesystem::path& nom, const std::string& contenu = "x") const {
    std::filesystem::create_directories((chemin_ / nom).parent_path());
    std::ofstream(chemin_ / nom, std::ios::binary) << contenu;
  }

 private:
  std::filesystem::path chemin_;
};

}  // namespace orvath::coeur::essais
