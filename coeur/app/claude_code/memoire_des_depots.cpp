#include "coeur/app/claude_code/memoire_des_depots.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "coeur/app/claude_code/chemins.hpp"
#include "coeur/app/claude_code/texte_unicode.hpp"

namespace orvath::coeur::claude_code {

namespace {

EmpreinteDeFichier empreinte_de_fichier(const std::string& chemin) {
  struct stat e {};
  if (::stat(chemin.c_str(), &e) != 0) return {};
  return {true,
          static_cast<std::uint64_t>(e.st_ino),
          static_cast<std::int64_t>(e.st_size),
          static_cast<std::int64_t>(e.st_mtim.tv_sec),
          static_cast<std::int64_t>(e.st_mtim.tv_nsec),
          static_cast<std::int64_t>(e.st_ctim.tv_sec),
          static_cast<std::int64_t>(e.st_ctim.tv_nsec)};
}

// The first bytes of a small file (HEAD); empty when it cannot be read.
std::string debut_du_fichier(const std::string& chemin) {
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {};
  std::array<char, 512> tampon{};
  const ssize_t lus = ::read(fd, tampon.data(), tampon.size());
  ::close(fd);
  return lus > 0 ? std::string(tampon.data(), static_cast<std::size_t>(lus)) : std::string();
}

const std::string* variable(const Environnement& environnement, std::string_view nom) {
  for (const auto& [n, v] : environnement) {
    if (n == nom) return &v;
  }
  return nullptr;
}

// Settings files larger than this are not read for the survey.
constexpr std::size_t reglages_lus_au_plus = 1 << 20;
// Folders below the work tree's root surveyed at most.
constexpr int profondeur_au_plus = 256;

struct FermetureDossier {
  void operator()(DIR* d) const { ::closedir(d); }
};
using Dossier = std::unique_ptr<DIR, FermetureDossier>;

// The folder `nom` inside the folder open as `parent` (a path when
// `parent` is AT_FDCWD), opened for listing without following a link.
Dossier ouvrir_dossier(int parent, const char* nom) {
  const int fd = ::openat(parent, nom, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) ::close(fd);
  return Dossier(d);
}

// A whole small file; nothing when it is missing, larger than
// `reglages_lus_au_plus`, or unreadable.
std::optional<std::string> lire_fichier(const std::string& chemin, bool& absent) {
  absent = false;
  const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    absent = errno == ENOENT || errno == ENOTDIR;
    return std::nullopt;
  }
  std::string contenu;
  std::array<char, 8192> tampon{};
  for (;;) {
    const ssize_t lus = ::read(fd, tampon.data(), tampon.size());
    if (lus < 0 && errno == EINTR) continue;
    if (lus < 0 || contenu.size() + static_cast<std::size_t>(lus) > reglages_lus_au_plus) {
      ::close(fd);
      return std::nullopt;
    }
    if (lus == 0) break;
    contenu.append(tampon.data(), static_cast<std::size_t>(lus));
  }
  ::close(fd);
  return contenu;
}

// The settings text names files that git reads besides the ones surveyed
// (ignore or attributes files of its own, included settings).
bool nomme_d_autres_fichiers(std::string_view reglages) {
  const std::string minuscules = en_minuscules(reglages);
  return minuscules.find("include") != std::string::npos || minuscules.find("excludesfile") != std::string::npos ||
         minuscules.find("attributesfile") != std::string::npos;
}

double secondes(const struct timespec& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Hashes entries one after the other: a kind byte, the name, a zero byte,
// then the stat data in fixed-size fields. Keeps the latest time seen.
class Releveur {
 public:
  explicit Releveur(std::size_t plafond) : plafond_(plafond) {}

  void texte(char genre, std::string_view t) {
    octet(genre);
    hachage_.ajouter(protocole::octets_du_texte(t));
    octet(0);
  }

  // One entry and its stat data; false past the ceiling.
  bool entree(char genre, std::string_view nom, const struct stat& e) {
    if (++entrees_ > plafond_) return false;
    texte(genre, nom);
    for (const std::uint64_t v :
         {static_cast<std::uint64_t>(e.st_dev), static_cast<std::uint64_t>(e.st_ino),
          static_cast<std::uint64_t>(e.st_mode), static_cast<std::uint64_t>(e.st_size),
          static_cast<std::uint64_t>(e.st_mtim.tv_sec), static_cast<std::uint64_t>(e.st_mtim.tv_nsec),
          static_cast<std::uint64_t>(e.st_ctim.tv_sec), static_cast<std::uint64_t>(e.st_ctim.tv_nsec)}) {
      nombre(v);
    }
    derniere_date_ = std::max({derniere_date_, secondes(e.st_mtim), secondes(e.st_ctim)});
    return true;
  }

  // A file by its path, links followed as git follows them: its stat
  // data, or its absence. False when it cannot be queried for another
  // reason, or past the ceiling.
  bool fichier(const std::string& chemin) {
    struct stat e {};
    if (::stat(chemin.c_str(), &e) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) return false;
      texte('x', chemin);
      return true;
    }
    return entree('f', chemin, e);
  }

  // Every entry below the folder open as `d`, named from `prefixe`,
  // folders before their contents; `ignores` are left out at this level.
  // False when a folder cannot be listed, another repository lies below,
  // or past the ceiling.
  bool arbre(DIR* d, const std::string& prefixe, std::initializer_list<std::string_view> ignores, bool dans_l_arbre,
             int profondeur) {
    if (profondeur > profondeur_au_plus) return false;
    for (;;) {
      errno = 0;
      const dirent* e = ::readdir(d);
      if (e == nullptr) return errno == 0;
      const std::string_view nom = e->d_name;
      if (nom == "." || nom == "..") continue;
      if (std::find(ignores.begin(), ignores.end(), nom) != ignores.end()) continue;
      // A repository or submodule inside the work tree has a state of its
      // own that this survey does not see.
      if (dans_l_arbre && nom == ".git") return false;
      struct stat s {};
      if (::fstatat(::dirfd(d), e->d_name, &s, AT_SYMLINK_NOFOLLOW) != 0) return false;
      std::string chemin = prefixe;
      chemin.append(nom);
      if (!entree('e', chemin, s)) return false;
      if (S_ISDIR(s.st_mode)) {
        Dossier sous = ouvrir_dossier(::dirfd(d), e->d_name);
        if (!sous) return false;
        chemin.push_back('/');
        if (!arbre(sous.get(), chemin, {}, dans_l_arbre, profondeur + 1)) return false;
      }
    }
  }

  ReleveDuStatut finir(double maintenant) {
    ReleveDuStatut r;
    r.empreinte = hachage_.finir();
    r.fiable = derniere_date_ < maintenant - marge_de_course;
    return r;
  }

 private:
  void octet(std::uint8_t o) { hachage_.ajouter(protocole::VueOctets(&o, 1)); }
  void nombre(std::uint64_t v) {
    std::array<std::uint8_t, 8> o{};
    for (std::size_t i = 0; i < 8; ++i) o[i] = static_cast<std::uint8_t>(v >> (8 * i));
    hachage_.ajouter(o);
  }

  protocole::HachageSha256 hachage_;
  std::size_t plafond_;
  std::size_t entrees_ = 0;
  double derniere_date_ = 0;
};

}  // namespace

std::optional<EmpreinteDeDepot> empreinte_de_depot(const std::string& dossier, const Environnement& environnement) {
  const std::string git = joindre_chemin(dossier, ".git");
  struct stat e {};
  if (::lstat(git.c_str(), &e) != 0 || !S_ISDIR(e.st_mode)) return std::nullopt;
  EmpreinteDeDepot empreinte;
  // Besides the settings, the origin may come from the older remote files
  // that git still reads.
  for (std::string_view nom :
       {"config", "config.worktree", "HEAD", "packed-refs", "shallow", "remotes/origin", "branches/origin"}) {
    empreinte.push_back(empreinte_de_fichier(joindre_chemin(git, nom)));
  }
  // The branch HEAD names: a reference name under ".git" without "..".
  const std::string head = debut_du_fichier(joindre_chemin(git, "HEAD"));
  if (head.starts_with("ref: ")) {
    std::string reference = head.substr(5);
    while (!reference.empty() && (reference.back() == '\n' || reference.back() == '\r')) reference.pop_back();
    if (!reference.starts_with("refs/") || reference.find("..") != std::string::npos) return std::nullopt;
    empreinte.push_back(empreinte_de_fichier(joindre_chemin(git, reference)));
  }
  // The user's settings that git reads besides the repository's own.
  if (const std::string* global = variable(environnement, "GIT_CONFIG_GLOBAL")) {
    empreinte.push_back(empreinte_de_fichier(*global));
  } else if (const std::string* maison = variable(environnement, "HOME")) {
    empreinte.push_back(empreinte_de_fichier(joindre_chemin(*maison, ".gitconfig")));
  }
  if (const std::string* xdg = variable(environnement, "XDG_CONFIG_HOME")) {
    empreinte.push_back(empreinte_de_fichier(joindre_chemin(*xdg, "git/config")));
  } else if (const std::string* maison = variable(environnement, "HOME")) {
    empreinte.push_back(empreinte_de_fichier(joindre_chemin(*maison, ".config/git/config")));
  }
  return empreinte;
}

std::optional<ReleveDuStatut> releve_du_statut(const std::string& dossier, const Environnement& environnement,
                                               const std::string& programme, double maintenant,
                                               std::size_t plafond) {
  const std::string git = joindre_chemin(dossier, ".git");
  struct stat e {};
  if (::lstat(git.c_str(), &e) != 0 || !S_ISDIR(e.st_mode)) return std::nullopt;
  Releveur releveur(plafond);

  // What git is and the environment it runs in.
  for (const auto& [nom, valeur] : environnement) {
    releveur.texte('n', nom);
    releveur.texte('v', valeur);
  }
  if (!releveur.fichier(programme)) return std::nullopt;

  // The settings git reads, and the ignore and attributes files they lead
  // to when they name none of their own.
  std::vector<std::string> reglages{joindre_chemin(git, "config"), joindre_chemin(git, "config.worktree")};
  const std::string* maison = variable(environnement, "HOME");
  const std::string* xdg = variable(environnement, "XDG_CONFIG_HOME");
  std::optional<std::string> dossier_xdg;
  if (xdg != nullptr && !xdg->empty()) {
    dossier_xdg = joindre_chemin(*xdg, "git");
  } else if (maison != nullptr) {
    dossier_xdg = joindre_chemin(*maison, ".config/git");
  }
  if (maison != nullptr) reglages.push_back(joindre_chemin(*maison, ".gitconfig"));
  if (dossier_xdg) reglages.push_back(joindre_chemin(*dossier_xdg, "config"));
  for (const std::string& f : reglages) {
    bool absent = false;
    const std::optional<std::string> texte = lire_fichier(f, absent);
    if (!texte && !absent) return std::nullopt;
    if (texte && nomme_d_autres_fichiers(*texte)) return std::nullopt;
    if (!releveur.fichier(f)) return std::nullopt;
  }
  std::vector<std::string> autres{"/etc/gitattributes", joindre_chemin(dossier, ".gitmodules"),
                                  joindre_chemin(git, "objects/info/alternates")};
  if (dossier_xdg) {
    autres.push_back(joindre_chemin(*dossier_xdg, "ignore"));
    autres.push_back(joindre_chemin(*dossier_xdg, "attributes"));
  }
  for (const std::string& f : autres) {
    if (!releveur.fichier(f)) return std::nullopt;
  }
  // Submodules have states of their own.
  if (::lstat(joindre_chemin(dossier, ".gitmodules").c_str(), &e) == 0) return std::nullopt;

  // The repository: HEAD, index, references, info files; its objects are
  // named by their contents and never change, and its logs are not read.
  Dossier d_git = ouvrir_dossier(AT_FDCWD, git.c_str());
  if (!d_git || !releveur.arbre(d_git.get(), ".git/", {"objects", "logs", "modules"}, false, 0)) return std::nullopt;
  struct stat modules {};
  if (::lstat(joindre_chemin(git, "modules").c_str(), &modules) == 0) return std::nullopt;

  // The work tree, its root's ".git" left out.
  Dossier d_arbre = ouvrir_dossier(AT_FDCWD, dossier.c_str());
  if (!d_arbre || ::fstat(::dirfd(d_arbre.get()), &e) != 0 || !releveur.entree('r', "", e) ||
      !releveur.arbre(d_arbre.get(), "", {".git"}, true, 0)) {
    return std::nullopt;
  }
  return releveur.finir(maintenant);
}

MemoireDesDepots::MemoireDesDepots(Horloge horloge) : horloge_(std::move(horloge)) {}

double MemoireDesDepots::maintenant() const {
  if (horloge_) return horloge_();
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<std::string> MemoireDesDepots::statut_connu(const std::string& dossier,
                                                          const ReleveDuStatut& releve) const {
  if (!releve.fiable) return std::nullopt;
  std::lock_guard garde(verrou_);
  auto it = statuts_.find(dossier);
  if (it == statuts_.end() || it->second.first != releve.empreinte) return std::nullopt;
  return it->second.second;
}

void MemoireDesDepots::retenir_statut(const std::string& dossier, const ReleveDuStatut& releve, std::string sortie) {
  std::lock_guard garde(verrou_);
  if (!releve.fiable) {
    statuts_.erase(dossier);
    return;
  }
  statuts_.insert_or_assign(dossier, std::make_pair(releve.empreinte, std::move(sortie)));
}

std::optional<FaitsDuDepot> MemoireDesDepots::chercher(const std::string& dossier,
                                                      const EmpreinteDeDepot& empreinte) const {
  std::lock_guard garde(verrou_);
  auto it = depots_.find(dossier);
  if (it == depots_.end() || it->second.first != empreinte) return std::nullopt;
  return it->second.second;
}

void MemoireDesDepots::retenir(const std::string& dossier, EmpreinteDeDepot empreinte, FaitsDuDepot faits) {
  // A file written twice within one tick of the file system's clock may
  // keep its times, and its size and inode when written in place: facts
  // read from files changed in the last seconds are not kept.
  const auto date = [](std::int64_t s, std::int64_t ns) {
    return static_cast<double>(s) + static_cast<double>(ns) / 1e9;
  };
  double derniere_date = 0;
  for (const EmpreinteDeFichier& f : empreinte) {
    if (!f.existe) continue;
    derniere_date = std::max({derniere_date, date(f.modification_s, f.modification_ns),
                              date(f.changement_s, f.changement_ns)});
  }
  const bool fiable = derniere_date < maintenant() - marge_de_course;
  std::lock_guard garde(verrou_);
  if (!fiable) {
    depots_.erase(dossier);
    return;
  }
  depots_.insert_or_assign(dossier, std::make_pair(std::move(empreinte), std::move(faits)));
}

}  // namespace orvath::coeur::claude_code
