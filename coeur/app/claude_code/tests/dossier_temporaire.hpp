#pragma once

// A temporary folder for one test, removed with everything in it when the
// test ends. Its path is canonical, so that resolved paths compare equal to
// the ones the test builds.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace orvath::coeur::claude_code::essais {

class DossierTemporaire {
 public:
  DossierTemporaire() {
    std::string modele = (std::filesystem::temp_directory_path() / "orvath-risque-XXXXXX").string();
    if (::mkdtemp(modele.data()) == nullptr) {
      ADD_FAILURE() << "dossier temporaire impossible";
      return;
    }
    chemin_ = std::filesystem::canonical(modele).string();
  }
  ~DossierTemporaire() {
    std::error_code erreur;
    if (!chemin_.empty()) std::filesystem::remove_all(chemin_, erreur);
  }
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;

  const std::string& chemin() const { return chemin_; }

  // The absolute path of a name inside the folder.
  std::string operator/(std::string_view nom) const { return chemin_ + "/" + std::string(nom); }

  // Creates the folders of `nom` inside the folder.
  std::string dossier(std::string_view nom) const {
    const std::string p = *this / nom;
    std::filesystem::create_directories(p);
    return p;
  }

  // Writes a file inside the folder, creating its folders.
  std::string fichier(std::string_view nom, std::string_view contenu = {}) const {
    const std::filesystem::path p = *this / nom;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << contenu;
    return p.string();
  }

 private:
  std::string chemin_;
};

}  // namespace orvath::coeur::claude_code::essais
