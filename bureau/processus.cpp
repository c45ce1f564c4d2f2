#include "bureau/processus.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>
#include <string_view>

#include "bureau/descripteur.hpp"

extern char** environ;

namespace orvath::bureau {

namespace {

struct Tube {
  Descripteur lecture;
  Descripteur ecriture;
};

std::expected<Tube, int> tube() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno);
  return Tube{Descripteur(fds[0]), Descripteur(fds[1])};
}

class Attributs {
 public:
  Attributs() { pret_ = ::posix_spawnattr_init(&attributs_) == 0; }
  ~Attributs() {
    if (pret_) ::posix_spawnattr_destroy(&attributs_);
  }
  bool preparer() {
    if (!pret_) return false;
    sigset_t vide;
    sigset_t tous;
    sigemptyset(&vide);
    sigfillset(&tous);
    return ::posix_spawnattr_setsigmask(&attributs_, &vide) == 0 &&
           ::posix_spawnattr_setsigdefault(&attributs_, &tous) == 0 &&
           ::posix_spawnattr_setflags(&attributs_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
  }
  posix_spawnattr_t* get() { return &attributs_; }

 private:
  posix_spawnattr_t attributs_{};
  bool pret_ = false;
};

class Actions {
 public:
  Actions() { pret_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
  ~Actions() {
    if (pret_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  bool pret() const { return pret_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool pret_ = false;
};

// Writes to the child's input; a child that stops reading ends the write.
// SIGPIPE is held back for this thread meanwhile, and a pending one is
// taken, so that the program is not ended by it.
void ecrire_sans_sigpipe(int fd, std::string_view octets) {
  sigset_t tube_casse;
  sigset_t precedent;
  sigemptyset(&tube_casse);
  sigaddset(&tube_casse, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &tube_casse, &precedent);
  bool casse = false;
  while (!octets.empty()) {
    const ssize_t n = ::write(fd, octets.data(), octets.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      casse = n < 0 && errno == EPIPE;
      break;
    }
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
  if (casse && !sigismember(&precedent, SIGPIPE)) {
    const timespec immediat{0, 0};
    while (::sigtimedwait(&tube_casse, nullptr, &immediat) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &precedent, nullptr);
}

}  // namespace

std::expected<SortieDeProcessus, int> executer_processus(const LancementDeProcessus& lancement) {
  Attributs attributs;
  Actions actions;
  if (!attributs.preparer() || !actions.pret()) return std::unexpected(ENOMEM);

  std::optional<Tube> entree;
  std::optional<Tube> sortie;
  std::optional<Tube> erreurs;
  if (lancement.entree) {
    auto t = tube();
    if (!t) return std::unexpected(t.error());
    entree = std::move(*t);
    ::posix_spawn_file_actions_adddup2(actions.get(), entree->lecture.fd(), 0);
  } else {
    ::posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
  }
  if (lancement.capturer) {
    auto s = tube();
    auto e = tube();
    if (!s) return std::unexpected(s.error());
    if (!e) return std::unexpected(e.error());
    sortie = std::move(*s);
    erreurs = std::move(*e);
    ::posix_spawn_file_actions_adddup2(actions.get(), sortie->ecriture.fd(), 1);
    ::posix_spawn_file_actions_adddup2(actions.get(), erreurs->ecriture.fd(), 2);
  } else {
    ::posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0);
  }

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(lancement.programme.c_str()));
  for (const std::string& argument : lancement.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int lance = ::posix_spawnp(&pid, lancement.programme.c_str(), actions.get(), attributs.get(), argv.data(), environ);
  if (lance != 0) return std::unexpected(lance);

  SortieDeProcessus resultat;
  if (entree) {
    entree->lecture.fermer();
    ecrire_sans_sigpipe(entree->ecriture.fd(), *lancement.entree);
    entree->ecriture.fermer();
  }
  if (lancement.capturer) {
    sortie->ecriture.fermer();
    erreurs->ecriture.fermer();
    pollfd attentes[2] = {{sortie->lecture.fd(), POLLIN, 0}, {erreurs->lecture.fd(), POLLIN, 0}};
    std::string* cibles[2] = {&resultat.sortie, &resultat.erreurs};
    int ouverts = 2;
    while (ouverts > 0) {
      if (::poll(attentes, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      for (int i = 0; i < 2; ++i) {
        if (attentes[i].fd < 0 || attentes[i].revents == 0) continue;
        char tampon[4096];
        const ssize_t n = ::read(attentes[i].fd, tampon, sizeof tampon);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          attentes[i].fd = -1;
          --ouverts;
          continue;
        }
        cibles[i]->append(tampon, static_cast<std::size_t>(n));
      }
    }
  }
  int statut = 0;
  pid_t attendu = 0;
  do {
    attendu = ::waitpid(pid, &statut, 0);
  } while (attendu < 0 && errno == EINTR);
  if (attendu < 0) return std::unexpected(errno);
  resultat.termine = WIFEXITED(statut);
  resultat.statut = resultat.termine ? WEXITSTATUS(statut) : -1;
  return resultat;
}

}  // namespace orvath::bureau
