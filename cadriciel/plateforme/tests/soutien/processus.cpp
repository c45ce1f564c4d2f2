#include "processus.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace orvath::cadriciel::plateforme::essais {

std::optional<Processus> Processus::lancer(const std::vector<std::string>& arguments,
                                           const std::optional<std::string>& affichage,
                                           std::optional<std::string> entree) {
  int tube[2];
  if (::pipe2(tube, O_CLOEXEC) != 0) return std::nullopt;
  int tube_entree[2] = {-1, -1};
  if (entree && ::pipe2(tube_entree, O_CLOEXEC) != 0) {
    ::close(tube[0]);
    ::close(tube[1]);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, tube[1], 1);
  if (entree) posix_spawn_file_actions_adddup2(&actions, tube_entree[0], 0);
  else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
  if (affichage) env.push_back("DISPLAY=" + *affichage);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = arguments;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  Processus p;
  const int r = ::posix_spawnp(&p.pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(tube[1]);
  if (entree) ::close(tube_entree[0]);
  if (r != 0) {
    ::close(tube[0]);
    if (entree) ::close(tube_entree[1]);
    return std::nullopt;
  }
  if (entree) {
    std::size_t ecrit = 0;
    while (ecrit < entree->size()) {
      const auto n = ::write(tube_entree[1], entree->data() + ecrit, entree->size() - ecrit);
      if (n <= 0) break;
      ecrit += static_cast<std::size_t>(n);
    }
    ::close(tube_entree[1]);
  }
  ::fcntl(tube[0], F_SETFL, O_NONBLOCK);
  p.sortie_fd_ = tube[0];
  return p;
}

Processus::Processus(Processus&& autre) noexcept
    : pid_(autre.pid_), sortie_fd_(autre.sortie_fd_), statut_(autre.statut_), sortie_(std::move(autre.sortie_)) {
  autre.pid_ = -1;
  autre.sortie_fd_ = -1;
}

Processus::~Processus() {
  if (pid_ > 0 && !statut_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (sortie_fd_ >= 0) ::close(sortie_fd_);
}

void Processus::lire() {
  if (sortie_fd_ < 0) return;
  char tampon[4096];
  for (;;) {
    const auto n = ::read(sortie_fd_, tampon, sizeof tampon);
    if (n <= 0) break;
    sortie_.append(tampon, static_cast<std::size_t>(n));
  }
}

bool Processus::termine() {
  lire();
  if (statut_) return true;
  int s = 0;
  if (::waitpid(pid_, &s, WNOHANG) == pid_) {
    statut_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
    lire();
    return true;
  }
  return false;
}

std::optional<int> Processus::attendre(std::chrono::milliseconds delai, const std::function<void()>& pendant) {
  const auto limite = std::chrono::steady_clock::now() + delai;
  while (!termine()) {
    if (std::chrono::steady_clock::now() > limite) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      statut_ = -1;
      return std::nullopt;
    }
    if (pendant) pendant();
    else std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return statut_;
}

Resultat executer(const std::vector<std::string>& arguments, const std::optional<std::string>& affichage) {
  auto p = Processus::lancer(arguments, affichage);
  if (!p) return {};
  const auto statut = p->attendre(std::chrono::seconds(10));
  return {statut.value_or(-1), p->sortie()};
}

}  // namespace orvath::cadriciel::plateforme::essais
