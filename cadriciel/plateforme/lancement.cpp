#include "cadriciel/plateforme/lancement.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include <fmt/format.h>

extern char** environ;

namespace orvath::cadriciel::plateforme {

std::expected<void, Erreur> lancer_sans_attendre(const std::vector<std::string>& argv) {
  if (argv.empty()) return std::unexpected(Erreur{"aucun programme à lancer"});
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attributs;
  if (::posix_spawnattr_init(&attributs) != 0) return std::unexpected(Erreur{"le lancement n'a pas pu être préparé"});
  sigset_t vide, tous;
  sigemptyset(&vide);
  sigfillset(&tous);
  ::posix_spawnattr_setsigmask(&attributs, &vide);
  ::posix_spawnattr_setsigdefault(&attributs, &tous);
  ::posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int e = ::posix_spawnp(&pid, args[0], nullptr, &attributs, args.data(), environ);
  ::posix_spawnattr_destroy(&attributs);
  if (e != 0)
    return std::unexpected(Erreur{fmt::format("« {} » n'a pas pu être lancé : {}", argv[0], std::strerror(e))});
  std::thread([pid] {
    int statut = 0;
    while (::waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

}  // namespace orvath::cadriciel::plateforme
