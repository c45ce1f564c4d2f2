#include "donnees/fichiers.hpp"
#include "donnees/descripteur.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace orvath::donnees {

namespace {

constexpr mode_t MODE_FICHIER = 0600;
constexpr mode_t MODE_DOSSIER = 0700;

std::unexpected<ErreurSysteme> echec_errno() {
  return std::unexpected(ErreurSysteme::depuis_errno(errno));
}

std::string joindre(const std::vector<std::string>& composants, std::size_t fin) {
  std::string resultat;
  for (std::size_t i = 0; i < fin; ++i) {
    if (resultat.empty()) {
      resultat = composants[i];
    } else if (resultat == "/") {
      resultat += composants[i];
    } else {
      resultat += '/';
      resultat += composants[i];
    }
  }
  return resultat;
}

void ecrire_hex16(std::uint64_t n, std::string& sortie) {
  static constexpr char chiffres[] = "0123456789abcdef";
  for (int decalage = 60; decalage >= 0; decalage -= 4) {
    sortie += chiffres[(n >> decalage) & 0xF];
  }
}

bool est_un_dossier(const std::filesystem::path& chemin) {
  struct stat st {};
  return ::stat(chemin.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

ErreurSysteme ErreurSysteme::depuis_errno(int code) {
  return ErreurSysteme{code, std::system_category().message(code)};
}

std::uint64_t tirage_systeme() {
  std::uint64_t n = 0;
  auto* octets = reinterpret_cast<unsigned char*>(&n);
  std::size_t lus = 0;
  while (lus < sizeof n) {
    ssize_t r = ::getrandom(octets + lus, sizeof n - lus, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      // No random source: fall back on values that still differ between
      // writes of this process; the exclusive creation catches a clash.
      static std::atomic<std::uint64_t> compteur{0};
      return (static_cast<std::uint64_t>(::getpid()) << 32) ^ ++compteur;
    }
    lus += static_cast<std::size_t>(r);
  }
  return n;
}

std::vector<std::string> composants_du_chemin(const std::filesystem::path& chemin) {
  const std::string& texte = chemin.native();
  std::vector<std::string> composants;
  std::size_t i = 0;
  if (!texte.empty() && texte[0] == '/') {
    composants.emplace_back("/");
  }
  bool premier = true;
  while (i < texte.size()) {
    while (i < texte.size() && texte[i] == '/') ++i;
    std::size_t debut = i;
    while (i < texte.size() && texte[i] != '/') ++i;
    if (i == debut) break;
    std::string_view morceau(texte.data() + debut, i - debut);
    if (morceau == ".") {
      // Kept only when it begins a relative path.
      if (premier && debut == 0) composants.emplace_back(".");
    } else {
      composants.emplace_back(morceau);
    }
    premier = false;
  }
  return composants;
}

std::string nom_brut(const std::filesystem::path& chemin) {
  auto composants = composants_du_chemin(chemin);
  if (composants.empty()) return {};
  const std::string& dernier = composants.back();
  if (dernier == "/" || dernier == "." || dernier == "..") return {};
  return dernier;
}

std::filesystem::path dossier_du_fichier(const std::filesystem::path& chemin) {
  auto composants = composants_du_chemin(chemin);
  if (composants.empty() || composants.back() == "/") return ".";
  std::string parent = joindre(composants, composants.size() - 1);
  if (parent.empty()) return ".";
  return parent;
}

std::optional<Horodatage> lire_horodatage(const std::filesystem::path& chemin) {
  struct stat st {};
  if (::stat(chemin.c_str(), &st) != 0) return std::nullopt;
  if (st.st_mtim.tv_nsec < 0 || st.st_mtim.tv_nsec >= 1'000'000'000) return std::nullopt;
  return Horodatage{static_cast<std::uint64_t>(st.st_size),
                    static_cast<std::int64_t>(st.st_mtim.tv_sec),
                    static_cast<std::uint32_t>(st.st_mtim.tv_nsec)};
}

bool existe(const std::filesystem::path& chemin) {
  struct stat st {};
  return ::stat(chemin.c_str(), &st) == 0;
}

std::expected<std::vector<std::uint8_t>, ErreurSysteme> lire_octets_fichier(
    const std::filesystem::path& chemin) {
  int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return echec_errno();
  Descripteur fichier(fd);
  struct stat st {};
  std::size_t prevu = 0;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    prevu = static_cast<std::size_t>(st.st_size);
  }
  // One byte more than announced, so that the read that meets the end
  // needs no growth.
  std::vector<std::uint8_t> octets(prevu + 1);
  std::size_t lus = 0;
  for (;;) {
    if (lus == octets.size()) octets.resize(std::max<std::size_t>(8192, octets.size() * 2));
    ssize_t r = ::read(fd, octets.data() + lus, octets.size() - lus);
    if (r < 0) {
      if (errno == EINTR) continue;
      return echec_errno();
    }
    if (r == 0) break;
    lus += static_cast<std::size_t>(r);
  }
  octets.resize(lus);
  return octets;
}

std::expected<void, ErreurSysteme> creer_dossiers(const std::filesystem::path& dossier) {
  if (::mkdir(dossier.c_str(), MODE_DOSSIER) == 0) {
    ecrire_fichier_durable(dossier_du_fichier(dossier));
    return {};
  }
  int code = errno;
  if (code == EEXIST) {
    if (est_un_dossier(dossier)) return {};
    return std::unexpected(ErreurSysteme::depuis_errno(code));
  }
  if (code != ENOENT) return std::unexpected(ErreurSysteme::depuis_errno(code));
  auto composants = composants_du_chemin(dossier);
  if (composants.size() < 2) return std::unexpected(ErreurSysteme::depuis_errno(code));
  auto parent = creer_dossiers(joindre(composants, composants.size() - 1));
  if (!parent) return parent;
  if (::mkdir(dossier.c_str(), MODE_DOSSIER) == 0) {
    ecrire_fichier_durable(dossier_du_fichier(dossier));
    return {};
  }
  code = errno;
  if (code == EEXIST && est_un_dossier(dossier)) return {};
  return std::unexpected(ErreurSysteme::depuis_errno(code));
}

std::expected<void, ErreurSysteme> ecrire_octets_fichier(const std::filesystem::path& chemin,
                                                         std::span<const std::uint8_t> octets) {
  static const TirageAleatoire systeme = tirage_systeme;
  return ecrire_octets_fichier(chemin, octets, systeme);
}

std::expected<void, ErreurSysteme> ecrire_octets_fichier(const std::filesystem::path& chemin,
                                                         std::span<const std::uint8_t> octets,
                                                         const TirageAleatoire& tirage) {
  const std::filesystem::path dossier = dossier_du_fichier(chemin);
  if (!existe(dossier)) {
    if (auto cree = creer_dossiers(dossier); !cree) return cree;
  }

  std::string nom = ".";
  nom += nom_brut(chemin);
  nom += '.';
  char pid[24];
  auto [fin, ec] = std::to_chars(pid, pid + sizeof pid, static_cast<long long>(::getpid()));
  (void)ec;
  nom.append(pid, fin);
  nom += '-';
  ecrire_hex16(tirage(), nom);
  nom += ".tmp";
  const std::filesystem::path temporaire = dossier / nom;

  int fd = ::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, MODE_FICHIER);
  if (fd < 0) return echec_errno();
  Descripteur fichier(fd);

  auto abandonner = [&](ErreurSysteme erreur) -> std::expected<void, ErreurSysteme> {
    fichier.fermer();
    ::unlink(temporaire.c_str());
    return std::unexpected(std::move(erreur));
  };

  std::size_t ecrits = 0;
  while (ecrits < octets.size()) {
    ssize_t r = ::write(fd, octets.data() + ecrits, octets.size() - ecrits);
    if (r < 0) {
      if (errno == EINTR) continue;
      return abandonner(ErreurSysteme::depuis_errno(errno));
    }
    if (r == 0) {
      return abandonner(ErreurSysteme{EIO, "aucun octet n'a pu être écrit"});
    }
    ecrits += static_cast<std::size_t>(r);
  }
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return abandonner(ErreurSysteme::depuis_errno(errno));
  }
  if (::rename(temporaire.c_str(), chemin.c_str()) != 0) {
    return abandonner(ErreurSysteme::depuis_errno(errno));
  }
  return {};
}

void ecrire_fichier_durable(const std::filesystem::path& dossier) {
  int fd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  while (::fsync(fd) != 0 && errno == EINTR) {
  }
  ::close(fd);
}

std::expected<void, ErreurSysteme> ecrire_fichier_durable_avec_dossiers(
    const std::filesystem::path& chemin, std::span<const std::uint8_t> octets) {
  auto ecrit = ecrire_octets_fichier(chemin, octets);
  if (ecrit) ecrire_fichier_durable(dossier_du_fichier(chemin));
  return ecrit;
}

std::optional<std::int64_t> processus_du_temporaire(std::string_view nom) {
  // ".{nom}.{pid}-{16 hex}.tmp"
  constexpr std::string_view suffixe = ".tmp";
  if (nom.size() < 1 + 1 + 1 + 1 + 16 + suffixe.size() || nom.front() != '.' ||
      !nom.ends_with(suffixe)) {
    return std::nullopt;
  }
  std::string_view reste = nom.substr(0, nom.size() - suffixe.size());
  std::string_view hex = reste.substr(reste.size() - 16);
  for (char c : hex) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  reste.remove_suffix(16);
  if (reste.empty() || reste.back() != '-') return std::nullopt;
  reste.remove_suffix(1);
  std::size_t point = reste.rfind('.');
  if (point == std::string_view::npos || point == 0) return std::nullopt;
  std::string_view chiffres = reste.substr(point + 1);
  if (chiffres.empty()) return std::nullopt;
  std::int64_t pid = 0;
  auto [fin, ec] = std::from_chars(chiffres.data(), chiffres.data() + chiffres.size(), pid);
  if (ec != std::errc{} || fin != chiffres.data() + chiffres.size() || pid <= 0) {
    return std::nullopt;
  }
  return pid;
}

std::size_t retirer_temporaires_abandonnes(const std::filesystem::path& dossier) {
  int fd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  DIR* liste = ::fdopendir(fd);
  if (liste == nullptr) {
    ::close(fd);
    return 0;
  }
  const std::int64_t moi = ::getpid();
  std::vector<std::string> a_retirer;
  while (dirent* entree = ::readdir(liste)) {
    std::string_view nom = entree->d_name;
    auto pid = processus_du_temporaire(nom);
    if (!pid || *pid == moi) continue;
    if (*pid > static_cast<std::int64_t>(std::numeric_limits<pid_t>::max())) {
      a_retirer.emplace_back(nom);
      continue;
    }
    if (::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH) {
      a_retirer.emplace_back(nom);
    }
  }
  std::size_t retires = 0;
  for (const auto& nom : a_retirer) {
    struct stat st {};
    if (::fstatat(::dirfd(liste), nom.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode)) {
      continue;
    }
    if (::unlinkat(::dirfd(liste), nom.c_str(), 0) == 0) ++retires;
  }
  ::closedir(liste);
  return retires;
}

}  // namespace orvath::donnees
