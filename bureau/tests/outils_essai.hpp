#pragma once
// Helpers of the desktop program's tests: the shared temporary folder and
// whole-file reads and writes (tests/soutien/dossier_temporaire.hpp), and the
// permission bits of a path.

#include <sys/stat.h>

#include <filesystem>

#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::bureau::essai {

using orvath::essais::DossierTemporaire;
using orvath::essais::ecrire_fichier;
using orvath::essais::lire_fichier;

// The permission bits of a path (the link itself for a link).
inline unsigned mode_de(const std::filesystem::path& chemin) {
  struct stat etat{};
  if (::lstat(chemin.c_str(), &etat) != 0) return 0xFFFF;
  return etat.st_mode & 07777;
}

}  // namespace orvath::bureau::essai
