#include "coeur/dossier_prive.hpp"

#include <sys/stat.h>

#include <cerrno>

namespace orvath::coeur {

std::expected<void, std::error_code> creer_dossier_prive(const std::filesystem::path& dossier) {
  if (dossier.empty()) return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
  std::filesystem::path courant;
  for (const auto& composant : dossier) {
    courant /= composant;
    if (composant.empty() || composant == "/" || composant == ".") continue;
    if (::mkdir(courant.c_str(), 0700) == 0) continue;
    const int erreur = errno;
    if (erreur == EEXIST) {
      struct stat etat {};
      if (::stat(courant.c_str(), &etat) == 0 && S_ISDIR(etat.st_mode)) continue;
      return std::unexpected(std::make_error_code(std::errc::not_a_directory));
    }
    return std::unexpected(std::error_code(erreur, std::system_category()));
  }
  return {};
}

}  // namespace orvath::coeur
