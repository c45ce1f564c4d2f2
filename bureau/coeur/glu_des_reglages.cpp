#include "bureau/coeur/glu_des_reglages.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "bureau/descripteur.hpp"

namespace orvath::bureau {

namespace {

bool est_entree_temporaire(std::string_view nom) {
  return nom.starts_with("orvath-") && !nom.starts_with("orvath-maj-");
}

// The names of an open folder, "." and ".." left out.
std::vector<std::string> noms_du_dossier(int fd) {
  std::vector<std::string> noms;
  const int copie = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copie < 0) return noms;
  DIR* d = ::fdopendir(copie);
  if (d == nullptr) {
    ::close(copie);
    return noms;
  }
  while (dirent* e = ::readdir(d)) {
    const std::string_view nom = e->d_name;
    if (nom != "." && nom != "..") noms.emplace_back(nom);
  }
  ::closedir(d);
  return noms;
}

// Removes `nom` in the folder `parent`: a link or a file as such; a folder
// of ours emptied first, through descriptors opened without following
// links. Entries of other users are left.
void retirer(int parent, const std::string& nom, uid_t moi, int profondeur) {
  struct stat etat {};
  if (::fstatat(parent, nom.c_str(), &etat, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (etat.st_uid != moi) return;
  if (!S_ISDIR(etat.st_mode)) {
    (void)::unlinkat(parent, nom.c_str(), 0);
    return;
  }
  if (profondeur > 256) return;
  Descripteur dossier(::openat(parent, nom.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dossier.valide()) return;
  for (const std::string& enfant : noms_du_dossier(dossier.fd())) retirer(dossier.fd(), enfant, moi, profondeur + 1);
  (void)::unlinkat(parent, nom.c_str(), AT_REMOVEDIR);
}

std::uint64_t taille_sans_suivre(int parent, const std::string& nom, int profondeur) {
  struct stat etat {};
  if (::fstatat(parent, nom.c_str(), &etat, AT_SYMLINK_NOFOLLOW) != 0) return 0;
  if (!S_ISDIR(etat.st_mode)) return static_cast<std::uint64_t>(etat.st_size);
  if (profondeur > 256) return 0;
  Descripteur dossier(::openat(parent, nom.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dossier.valide()) return 0;
  std::uint64_t total = 0;
  for (const std::string& enfant : noms_du_dossier(dossier.fd())) total += taille_sans_suivre(dossier.fd(), enfant, profondeur + 1);
  return total;
}

constexpr std::string_view mois_courts[] = {"janv.", "févr.", "mars", "avr.", "mai", "juin",
                                            "juil.", "août", "sept.", "oct.", "nov.", "déc."};

}  // namespace

std::filesystem::path dossier_temporaire_du_systeme() {
  if (const char* t = std::getenv("TMPDIR"); t != nullptr && *t != '\0') return t;
  return "/tmp";
}

std::vector<std::filesystem::path> entrees_temporaires(const std::filesystem::path& dossier) {
  std::vector<std::filesystem::path> entrees;
  Descripteur fd(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valide()) return entrees;
  for (const std::string& nom : noms_du_dossier(fd.fd())) {
    if (est_entree_temporaire(nom)) entrees.push_back(dossier / nom);
  }
  return entrees;
}

void vider_les_entrees_temporaires(const std::vector<std::filesystem::path>& entrees) {
  const uid_t moi = ::getuid();
  for (const auto& entree : entrees) {
    Descripteur parent(::open(entree.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valide()) continue;
    retirer(parent.fd(), entree.filename().string(), moi, 0);
  }
}

std::uint64_t taille_du_dossier(const std::filesystem::path& dossier) {
  Descripteur fd(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valide()) return 0;
  std::uint64_t total = 0;
  for (const std::string& nom : noms_du_dossier(fd.fd())) total += taille_sans_suivre(fd.fd(), nom, 0);
  return total;
}

std::uint64_t taille_des_caches(const std::filesystem::path& dossier) {
  std::uint64_t total = 0;
  for (const auto& entree : entrees_temporaires(dossier)) {
    struct stat etat {};
    if (::stat(entree.c_str(), &etat) != 0) continue;
    total += S_ISDIR(etat.st_mode) ? taille_du_dossier(entree) : static_cast<std::uint64_t>(etat.st_size);
  }
  return total;
}

std::string date_courte(double date) {
  if (std::isnan(date)) date = 0;
  double ms;
  if (date > 1e11) {
    ms = date;
  } else {
    ms = std::trunc(date) * 1000.0 + 978'307'200'000.0;
  }
  const double secondes = std::floor(ms / 1000.0);
  if (!(secondes > -9.2e15 && secondes < 9.2e15)) return {};
  const time_t t = static_cast<time_t>(secondes);
  struct tm local {};
  if (::localtime_r(&t, &local) == nullptr) return {};
  return fmt::format("{} {} {}", local.tm_mday, mois_courts[local.tm_mon], std::int64_t{local.tm_year} + 1900);
}

}  // namespace orvath::bureau
