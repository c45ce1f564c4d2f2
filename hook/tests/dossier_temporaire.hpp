#pragma once
// A temporary folder removed with everything in it when dropped.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace orvath::hook::essai {

class DossierTemporaire {
 public:
  DossierTemporaire() {
    std::string modele = (std::filesystem::temp_directory_path() / "orvath-crochet-XXXXXX").string();
    chemin_ = ::mkdtemp(modele.data());
  }
  ~DossierTemporaire() {
    std::error_code ignoree;
    std::filesystem::remove_all(chemin_, ignoree);
  }
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;

  const std::filesystem::path& chemin() const { return chemin_; }
  std::string operator/(std::string_view nom) const { return (chemin_ / nom).string(); }

 private:
  std::filesystem::path chemin_;
};

}  // namespace orvath::hook::essai
