#include "bureau/tests/lancement.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <thread>
#include <utility>

#include "bureau/tests/outils_essai.hpp"
#include "tests/soutien/chemins.hpp"

namespace orvath::bureau::essai {

namespace {

using Horloge = std::chrono::steady_clock;

std::vector<std::string> environnement_complet(const std::vector<std::string>& variables) {
  std::vector<std::string> env = variables;
  const bool path_donne = std::ranges::any_of(variables, [](const std::string& v) { return v.starts_with("PATH="); });
  if (!path_donne) {
    const char* path = std::getenv("PATH");
    env.push_back(std::string("PATH=") + (path ? path : "/usr/bin:/bin"));
  }
  return env;
}

std::vector<char*> pointeurs(std::vector<std::string>& textes) {
  std::vector<char*> p;
  for (std::string& t : textes) p.push_back(t.data());
  p.push_back(nullptr);
  return p;
}

pid_t lancer(std::vector<std::string> argv, std::vector<std::string> env, int entree, int sortie, int erreurs,
             bool nouvelle_session = false) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (entree >= 0) {
    posix_spawn_file_actions_adddup2(&actions, entree, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, sortie, 1);
  posix_spawn_file_actions_adddup2(&actions, erreurs, 2);
  // Nothing else of the test process (its relay client's sockets among
  // them) reaches the programs: they start with three descriptors, as from
  // a shell, so what their children hold is theirs.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // The test ignores SIGPIPE and may block signals; the programs start as
  // from a shell.
  posix_spawnattr_t attributs;
  posix_spawnattr_init(&attributs);
  sigset_t vide;
  sigset_t tous;
  sigemptyset(&vide);
  sigfillset(&tous);
  posix_spawnattr_setsigmask(&attributs, &vide);
  posix_spawnattr_setsigdefault(&attributs, &tous);
  short drapeaux = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (nouvelle_session) drapeaux |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributs, drapeaux);
  auto argv_c = pointeurs(argv);
  auto env_c = pointeurs(env);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, argv_c[0], &actions, &attributs, argv_c.data(), env_c.data());
  posix_spawnattr_destroy(&attributs);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int ouvrir_sortie(const std::filesystem::path& chemin) {
  return ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

constexpr const char* script_du_terminal = R"(echo $$ >"$ORVATH_ESSAI_PID"; "$0" "$@"; exit $?)";

}  // namespace

const char* programme_orvath() { return orvath::essais::programme_orvath().c_str(); }
const char* programme_crochet() { return orvath::essais::programme_crochet().c_str(); }

Processus::Processus(Processus&& autre) noexcept
    : pid_(std::exchange(autre.pid_, -1)),
      fini_(autre.fini_),
      sortie_(std::move(autre.sortie_)),
      erreurs_(std::move(autre.erreurs_)) {}

Processus::~Processus() {
  if (pid_ > 0 && !fini_) {
    ::kill(pid_, SIGKILL);
    int statut = 0;
    while (::waitpid(pid_, &statut, 0) < 0 && errno == EINTR) {
    }
  }
}

void Processus::signaler(int signal) const {
  if (pid_ > 0 && !fini_) ::kill(pid_, signal);
}

bool Processus::geler(std::chrono::milliseconds delai) {
  if (pid_ <= 0 || fini_ || ::kill(pid_, SIGSTOP) != 0) return false;
  const auto limite = Horloge::now() + delai;
  for (;;) {
    int statut = 0;
    const pid_t p = ::waitpid(pid_, &statut, WUNTRACED | WNOHANG);
    if (p == pid_ && WIFSTOPPED(statut)) return true;
    if (p == pid_) {
      fini_ = true;  // it ended instead
      return false;
    }
    if (p < 0 && errno != EINTR) return false;
    if (Horloge::now() >= limite) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::optional<int> Processus::attendre(std::chrono::milliseconds delai) {
  const auto limite = Horloge::now() + delai;
  for (;;) {
    int statut = 0;
    const pid_t p = ::waitpid(pid_, &statut, WNOHANG);
    if (p == pid_) {
      fini_ = true;
      return statut;
    }
    if (p < 0 && errno != EINTR) return std::nullopt;
    if (Horloge::now() >= limite) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool Processus::attendre_erreurs(std::string_view texte, std::chrono::milliseconds delai) const {
  return attendre_dans_fichier(erreurs_, texte, delai);
}

std::string Processus::sortie() const { return lire_fichier(sortie_); }
std::string Processus::erreurs() const { return lire_fichier(erreurs_); }

Processus lancer_orvath(const std::vector<std::string>& arguments, const std::vector<std::string>& variables,
                        const std::filesystem::path& dossier, std::string_view nom,
                        const std::vector<std::string>& devant) {
  const auto sortie = dossier / (std::string(nom) + ".sortie");
  const auto erreurs = dossier / (std::string(nom) + ".erreurs");
  const int fd_sortie = ouvrir_sortie(sortie);
  const int fd_erreurs = ouvrir_sortie(erreurs);
  std::vector<std::string> argv = devant;
  argv.push_back(programme_orvath());
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // In a session of its own: a copy that a test stops is never resumed by
  // the job control of the test runner's process group (the system sends
  // SIGHUP and SIGCONT to a process group that becomes orphaned while one
  // of its members is stopped).
  const pid_t pid = lancer(std::move(argv), environnement_complet(variables), -1, fd_sortie, fd_erreurs, true);
  ::close(fd_sortie);
  ::close(fd_erreurs);
  return Processus(pid, sortie, erreurs);
}

Issue executer_orvath(const std::vector<std::string>& arguments, const std::vector<std::string>& variables,
                      const std::filesystem::path& dossier, std::chrono::milliseconds delai) {
  const auto debut = Horloge::now();
  Processus processus = lancer_orvath(arguments, variables, dossier, "execution");
  Issue issue;
  const auto statut = processus.attendre(delai);
  issue.duree = std::chrono::duration_cast<std::chrono::milliseconds>(Horloge::now() - debut);
  if (statut) {
    issue.termine = true;
    issue.signale = WIFSIGNALED(*statut);
    issue.statut = WIFEXITED(*statut) ? WEXITSTATUS(*statut) : -1;
  }
  issue.sortie = processus.sortie();
  issue.erreurs = processus.erreurs();
  return issue;
}

std::filesystem::path terminal_du_crochet(const std::filesystem::path& dossier) { return dossier / "terminal/kitty"; }

IssueDuCrochet executer_crochet(std::string_view entree, const std::vector<std::string>& variables,
                                const std::filesystem::path& dossier) {
  IssueDuCrochet issue;
  const auto terminal = terminal_du_crochet(dossier);
  std::filesystem::create_directories(terminal.parent_path());
  std::filesystem::copy_file("/bin/sh", terminal, std::filesystem::copy_options::overwrite_existing);
  const auto fichier_pid = dossier / "terminal/pid";
  std::vector<std::string> env = environnement_complet(variables);
  env.push_back("ORVATH_ESSAI_PID=" + fichier_pid.string());

  int tube_entree[2], tube_sortie[2], tube_erreurs[2];
  if (::pipe2(tube_entree, O_CLOEXEC) != 0 || ::pipe2(tube_sortie, O_CLOEXEC) != 0 ||
      ::pipe2(tube_erreurs, O_CLOEXEC) != 0) {
    return issue;
  }
  const pid_t pid = lancer({terminal.string(), "-c", script_du_terminal, programme_crochet()}, std::move(env),
                           tube_entree[0], tube_sortie[1], tube_erreurs[1]);
  ::close(tube_entree[0]);
  ::close(tube_sortie[1]);
  ::close(tube_erreurs[1]);
  // The events are small: one write fills the pipe.
  (void)!::write(tube_entree[1], entree.data(), entree.size());
  ::close(tube_entree[1]);
  int fds[2] = {tube_sortie[0], tube_erreurs[0]};
  std::string* cibles[2] = {&issue.sortie, &issue.erreurs};
  const auto limite = Horloge::now() + std::chrono::seconds(90);
  while (fds[0] >= 0 || fds[1] >= 0) {
    pollfd attentes[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Horloge::now());
    if (reste.count() <= 0 || (::poll(attentes, 2, static_cast<int>(reste.count())) < 0 && errno != EINTR)) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0 || attentes[i].revents == 0) continue;
      char tampon[4096];
      const ssize_t n = ::read(fds[i], tampon, sizeof tampon);
      if (n > 0) {
        cibles[i]->append(tampon, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i]);
        fds[i] = -1;
      }
    }
  }
  for (int fd : fds) {
    if (fd >= 0) ::close(fd);
  }
  int statut = 0;
  if (pid > 0) {
    if (Horloge::now() >= limite) ::kill(pid, SIGKILL);
    while (::waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
    }
    issue.termine = Horloge::now() < limite && WIFEXITED(statut);
    issue.statut = WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
  }
  const std::string texte_pid = lire_fichier(fichier_pid);
  std::from_chars(texte_pid.data(), texte_pid.data() + texte_pid.size(), issue.pid_du_terminal);
  return issue;
}

bool attendre_dans_fichier(const std::filesystem::path& fichier, std::string_view texte,
                           std::chrono::milliseconds delai) {
  const auto limite = Horloge::now() + delai;
  for (;;) {
    if (lire_fichier(fichier).find(texte) != std::string::npos) return true;
    if (Horloge::now() >= limite) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace orvath::bureau::essai
