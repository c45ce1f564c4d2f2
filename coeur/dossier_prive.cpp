#include "coeur/dossier_prive.hpp"

#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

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

std::expected<std::filesystem::path, std::error_code> dossier_temporaire_prive(std::string_view nom) {
  std::filesystem::path dossier;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    dossier = std::filesystem::path(runtime) / nom;
  } else {
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    dossier = base / (std::string(nom) + "-" + std::to_string(::getuid()));
  }
  if (::mkdir(dossier.c_str(), 0700) != 0 && errno != EEXIST)
    return std::unexpected(std::error_code(errno, std::system_category()));
  struct stat etat {};
  if (::lstat(dossier.c_str(), &etat) != 0) return std::unexpected(std::error_code(errno, std::system_category()));
  if (!S_ISDIR(etat.st_mode)) return std::unexpected(std::make_error_code(std::errc::not_a_directory));
  if (etat.st_uid != ::getuid() || (etat.st_mode & 077) != 0)
    return std::unexpected(std::make_error_code(std::errc::permission_denied));
  return dossier;
}

}  // namespace orvath::coeur
