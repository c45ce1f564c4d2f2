#include "coeur/app/claude_code/memoire_des_depots.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "coeur/app/claude_code/chemins.hpp"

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

}  // namespace

std::optional<EmpreinteDeDepot> empreinte_de_depot(const std::string& dossier, const Environnement& environnement) {
  const std::string git = joindre_chemin(dossier, ".git");
  struct stat e {};
  if (::lstat(git.c_str(), &e) != 0 || !S_ISDIR(e.st_mode)) return std::nullopt;
  EmpreinteDeDepot empreinte;
  for (std::string_view nom : {"config", "config.worktree", "HEAD", "packed-refs", "shallow"}) {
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

std::optional<FaitsDuDepot> MemoireDesDepots::chercher(const std::string& dossier,
                                                      const EmpreinteDeDepot& empreinte) const {
  std::lock_guard garde(verrou_);
  auto it = depots_.find(dossier);
  if (it == depots_.end() || it->second.first != empreinte) return std::nullopt;
  return it->second.second;
}

void MemoireDesDepots::retenir(const std::string& dossier, EmpreinteDeDepot empreinte, FaitsDuDepot faits) {
  std::lock_guard garde(verrou_);
  depots_.insert_or_assign(dossier, std::make_pair(std::move(empreinte), std::move(faits)));
}

}  // namespace orvath::coeur::claude_code
