#pragma once
// Helpers of the desktop program's tests: a temporary folder removed with
// its content, and whole-file reads and writes.

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace orvath::bureau::essai {

class DossierTemporaire {
 public:
  DossierTemporaire() {
    std::string modele = (std::filesystem::temp_directory_path() / "orvath-bureau-XXXXXX").string();
    chemin_ = ::mkdtemp(modele.data());
  }
  ~DossierTemporaire() {
    std::error_code ignoree;
    // Folders a test closed must be opened again to be emptied.
    std::filesystem::permissions(chemin_, std::filesystem::perms::owner_all, ignoree);
    std::filesystem::remove_all(chemin_, ignoree);
  }
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;

  const std::filesystem::path& chemin() const { return chemin_; }
  std::filesystem::path operator/(std::string_view nom) const { return chemin_ / nom; }

 private:
  std::filesystem::path chemin_;
};

inline std::string lire_fichier(const std::filesystem::path& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  return {std::istreambuf_iterator<char>(flux), std::istreambuf_iterator<char>()};
}

inline void ecrire_fichier(const std::filesystem::path& chemin, std::string_view contenu) {
  std::ofstream flux(chemin, std::ios::binary | std::ios::trunc);
  flux.write(contenu.data(), static_cast<std::streamsize>(contenu.size()));
}

// The permission bits of a path (the link itself for a link).
inline unsigned mode_de(const std::filesystem::path& chemin) {
  struct stat etat{};
  if (::lstat(chemin.c_str(), &etat) != 0) return 0xFFFF;
  return etat.st_mode & 07777;
}

}  // namespace orvath::bureau::essai
