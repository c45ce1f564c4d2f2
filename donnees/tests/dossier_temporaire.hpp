// A fresh folder under the system's temporary folder, removed with all its
// content when the object goes; and small file helpers for tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::donnees::essais {

class DossierTemporaire {
 public:
  DossierTemporaire() {
    std::string modele = (std::filesystem::temp_directory_path() / "orvath-essai-XXXXXX").string();
    if (::mkdtemp(modele.data()) == nullptr) std::abort();
    chemin_ = modele;
  }
  ~DossierTemporaire() {
    std::error_code ignore;
    std::filesystem::remove_all(chemin_, ignore);
  }
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;

  const std::filesystem::path& chemin() const { return chemin_; }
  std::filesystem::path operator/(std::string_view nom) const { return chemin_ / nom; }

  // The names in the folder (not below it), sorted.
  std::vector<std::string> noms() const {
    std::vector<std::string> noms;
    for (const auto& entree : std::filesystem::directory_iterator(chemin_)) {
      noms.push_back(entree.path().filename().string());
    }
    std::sort(noms.begin(), noms.end());
    return noms;
  }

 private:
  std::filesystem::path chemin_;
};

inline std::vector<std::uint8_t> octets_de(std::string_view texte) {
  return {texte.begin(), texte.end()};
}

inline std::string texte_de(const std::vector<std::uint8_t>& octets) {
  return {octets.begin(), octets.end()};
}

inline void poser_fichier(const std::filesystem::path& chemin, std::string_view contenu) {
  std::ofstream sortie(chemin, std::ios::binary | std::ios::trunc);
  sortie.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
}

inline std::string contenu_du_fichier(const std::filesystem::path& chemin) {
  std::ifstream entree(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(entree), std::istreambuf_iterator<char>()};
}

}  // namespace orvath::donnees::essais
