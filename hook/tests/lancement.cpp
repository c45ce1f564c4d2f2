#include "hook/tests/lancement.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "tests/soutien/chemins.hpp"

extern char** environ;

namespace orvath::hook::essai {

namespace {

// Each parent records its process id, then runs the rest of the chain and
// stays alive until it ends.
constexpr const char* script_de_parent = R"(echo $$ >>"$ORVATH_ESSAI_PIDS"; "$0" "$@"; exit $?)";

bool variable_reservee(std::string_view entree) {
  for (std::string_view nom : {"XDG_RUNTIME_DIR=", "XDG_CACHE_HOME=", "HOME=", "ORVATH_ESSAI_PIDS="}) {
    if (entree.starts_with(nom)) return true;
  }
  return false;
}

}  // namespace

const char* programme_crochet() { return orvath::essais::programme_crochet().c_str(); }

std::filesystem::path copie_de_parent(const std::filesystem::path& dossier, std::string_view nom) {
  return dossier / "parents" / nom / nom;
}

Issue lancer_crochet(const Lancement& l) {
  ::signal(SIGPIPE, SIG_IGN);
  Issue issue;
  const auto debut = std::chrono::steady_clock::now();

  std::vector<std::string> argv;
  std::filesystem::path fichier_pids;
  if (!l.parents.empty()) {
    fichier_pids = l.dossier / "pids";
    std::filesystem::remove(fichier_pids);
    for (const std::string& nom : l.parents) {
      const auto copie = copie_de_parent(l.dossier, nom);
      std::filesystem::create_directories(copie.parent_path());
      std::filesystem::copy_file("/bin/sh", copie, std::filesystem::copy_options::overwrite_existing);
      argv.push_back(copie.string());
      argv.push_back("-c");
      argv.push_back(script_de_parent);
    }
  }
  argv.push_back(programme_crochet());
  argv.insert(argv.end(), l.arguments.begin(), l.arguments.end());

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!variable_reservee(*e)) env.emplace_back(*e);
  }
  env.insert(env.end(), l.environnement.begin(), l.environnement.end());
  if (!fichier_pids.empty()) env.push_back("ORVATH_ESSAI_PIDS=" + fichier_pids.string());

  std::vector<char*> argv_c;
  for (auto& a : argv) argv_c.push_back(a.data());
  argv_c.push_back(nullptr);
  std::vector<char*> env_c;
  for (auto& e : env) env_c.push_back(e.data());
  env_c.push_back(nullptr);

  int entree[2], sortie[2], erreurs[2];
  if (::pipe2(entree, O_CLOEXEC) != 0 || ::pipe2(sortie, O_CLOEXEC) != 0 || ::pipe2(erreurs, O_CLOEXEC) != 0) {
    return issue;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, entree[0], 0);
  posix_spawn_file_actions_adddup2(&actions, sortie[1], 1);
  posix_spawn_file_actions_adddup2(&actions, erreurs[1], 2);
  // The test ignores SIGPIPE; the program starts with the default action,
  // as under the agent.
  posix_spawnattr_t attributs;
  posix_spawnattr_init(&attributs);
  sigset_t par_defaut;
  sigemptyset(&par_defaut);
  sigaddset(&par_defaut, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributs, &par_defaut);
  posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, argv_c[0], &actions, &attributs, argv_c.data(), env_c.data());
  posix_spawnattr_destroy(&attributs);
  posix_spawn_file_actions_destroy(&actions);
  ::close(entree[0]);
  ::close(sortie[1]);
  ::close(erreurs[1]);
  if (rc != 0) {
    ::close(entree[1]);
    ::close(sortie[0]);
    ::close(erreurs[0]);
    return issue;
  }
  if (l.sortie_sans_lecteur) {
    ::close(sortie[0]);
    sortie[0] = -1;
  }

  ::fcntl(entree[1], F_SETFL, O_NONBLOCK);
  std::string_view reste = l.entree;
  int fd_entree = entree[1];
  if (reste.empty()) {
    ::close(fd_entree);
    fd_entree = -1;
    issue.entree_entiere = true;
  }
  const auto limite = debut + std::chrono::seconds(30);
  char tampon[65536];
  while (fd_entree >= 0 || sortie[0] >= 0 || erreurs[0] >= 0) {
    pollfd attente[3];
    int n = 0;
    int *fds[3] = {&fd_entree, &sortie[0], &erreurs[0]};
    for (int i = 0; i < 3; ++i) {
      if (*fds[i] >= 0) attente[n++] = {*fds[i], static_cast<short>(i == 0 ? POLLOUT : POLLIN), 0};
    }
    const auto restant = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
    if (restant.count() <= 0) break;
    if (::poll(attente, static_cast<nfds_t>(n), static_cast<int>(restant.count())) < 0 && errno != EINTR) break;
    for (int k = 0; k < n; ++k) {
      if (attente[k].revents == 0) continue;
      const int fd = attente[k].fd;
      if (fd == fd_entree) {
        const ssize_t ecrit = ::write(fd, reste.data(), std::min<std::size_t>(reste.size(), sizeof tampon));
        if (ecrit > 0) reste.remove_prefix(static_cast<std::size_t>(ecrit));
        if (reste.empty() || (ecrit < 0 && errno != EAGAIN && errno != EINTR)) {
          issue.entree_entiere = reste.empty();
          ::close(fd_entree);
          fd_entree = -1;
        }
        continue;
      }
      const ssize_t lu = ::read(fd, tampon, sizeof tampon);
      if (lu > 0) {
        (fd == sortie[0] ? issue.sortie : issue.erreurs).append(tampon, static_cast<std::size_t>(lu));
      } else if (lu == 0 || errno != EINTR) {
        ::close(fd);
        (fd == sortie[0] ? sortie[0] : erreurs[0]) = -1;
      }
    }
  }
  for (int* fd : {&fd_entree, &sortie[0], &erreurs[0]}) {
    if (*fd >= 0) ::close(*fd);
  }
  int statut = 0;
  if (std::chrono::steady_clock::now() >= limite) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &statut, 0);
  } else {
    while (::waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
    }
    issue.termine = true;
  }
  issue.duree = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - debut);
  issue.signale = WIFSIGNALED(statut);
  issue.statut = WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;

  if (!fichier_pids.empty()) {
    std::ifstream pids(fichier_pids);
    std::string ligne;
    while (std::getline(pids, ligne)) {
      pid_t p = 0;
      std::from_chars(ligne.data(), ligne.data() + ligne.size(), p);
      issue.pids_des_parents.push_back(p);
    }
  }
  return issue;
}

}  // namespace orvath::hook::essai
