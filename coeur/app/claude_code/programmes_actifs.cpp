#include "coeur/app/claude_code/programmes_actifs.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <memory>

#include "coeur/app/claude_code/texte_unicode.hpp"

namespace orvath::coeur::claude_code {

namespace {

bool que_des_chiffres(std::string_view nom) {
  return !nom.empty() && std::all_of(nom.begin(), nom.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The bytes of "cmdline" up to its first NUL; empty when it cannot be read.
// Reading stops at the first NUL, or past a mebibyte.
std::string premier_argument(int dossier, const char* processus) {
  const std::string nom = std::string(processus) + "/cmdline";
  const int fd = ::openat(dossier, nom.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string octets;
  std::array<char, 4096> tampon;
  for (;;) {
    const ssize_t n = ::read(fd, tampon.data(), tampon.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const std::string_view lu(tampon.data(), static_cast<std::size_t>(n));
    const std::size_t nul = lu.find('\0');
    octets.append(lu.substr(0, nul));
    if (nul != std::string_view::npos || octets.size() > (1u << 20)) break;
  }
  ::close(fd);
  return octets;
}

}  // namespace

std::optional<ProgrammeEnCours> nom_de_programme(std::string chemin) {
  const std::size_t separateur = chemin.find_last_of("/\\");
  std::string_view morceau = separateur == std::string::npos ? std::string_view(chemin)
                                                             : std::string_view(chemin).substr(separateur + 1);
  if (morceau.empty()) return std::nullopt;
  if (morceau.size() > 3 && (morceau.ends_with(".exe") || morceau.ends_with(".EXE"))) {
    morceau.remove_suffix(4);
  }
  std::string nom(morceau);
  return ProgrammeEnCours{std::move(nom), std::move(chemin)};
}

std::vector<ProgrammeEnCours> lister_programmes(const std::string& racine) {
  std::vector<ProgrammeEnCours> programmes;
  DIR* d = ::opendir(racine.c_str());
  if (d == nullptr) return programmes;
  std::unique_ptr<DIR, int (*)(DIR*)> garde(d, ::closedir);
  const int dossier = ::dirfd(d);
  for (const dirent* e = ::readdir(d); e != nullptr; e = ::readdir(d)) {
    if (!que_des_chiffres(e->d_name)) continue;
    std::array<char, PATH_MAX + 1> cible{};
    const std::string lien = std::string(e->d_name) + "/exe";
    const ssize_t n = ::readlinkat(dossier, lien.c_str(), cible.data(), PATH_MAX);
    if (n >= 0) {
      if (auto p = nom_de_programme(utf8_avec_remplacement(std::string_view(cible.data(), static_cast<std::size_t>(n))))) {
        programmes.push_back(std::move(*p));
      }
    }
    std::string argument = utf8_avec_remplacement(premier_argument(dossier, e->d_name));
    if (!argument.empty() && argument.find_first_of("/\\") != std::string::npos) {
      if (auto p = nom_de_programme(std::move(argument))) programmes.push_back(std::move(*p));
    }
  }
  return programmes;
}

}  // namespace orvath::coeur::claude_code
