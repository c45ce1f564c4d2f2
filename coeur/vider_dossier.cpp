#include "coeur/vider_dossier.hpp"
#include "donnees/utf8.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <system_error>


namespace orvath::coeur {

namespace {

// Whether the entry is a real folder (a link to a folder is not).
bool est_un_dossier(const std::filesystem::directory_entry& entree) {
  std::error_code erreur;
  const auto genre = entree.symlink_status(erreur).type();
  if (!erreur && genre != std::filesystem::file_type::none && genre != std::filesystem::file_type::unknown) {
    return genre == std::filesystem::file_type::directory;
  }
  struct stat etat {};
  if (::lstat(entree.path().c_str(), &etat) != 0) return false;
  return S_ISDIR(etat.st_mode);
}

}  // namespace

std::size_t vider_dossier_sauf(const std::filesystem::path& dossier, std::span<const std::string_view> gardes) {
  std::error_code erreur;
  std::filesystem::directory_iterator it(dossier, erreur);
  if (erreur) return 0;
  std::size_t retires = 0;
  for (const std::filesystem::directory_iterator fin; it != fin; it.increment(erreur)) {
    if (erreur) break;
    const std::filesystem::directory_entry& entree = *it;
    const std::string nom = entree.path().filename().native();
    if (donnees::est_utf8_valide(nom) && std::find(gardes.begin(), gardes.end(), std::string_view(nom)) != gardes.end()) {
      continue;
    }
    std::error_code echec;
    if (est_un_dossier(entree)) {
      // remove_all never follows the links it meets inside.
      std::filesystem::remove_all(entree.path(), echec);
    } else {
      std::filesystem::remove(entree.path(), echec);
    }
    if (!echec) ++retires;
  }
  return retires;
}

}  // namespace orvath::coeur
