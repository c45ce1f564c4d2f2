#include "coeur/app/claude_code/execution_git.hpp"

#include "coeur/app/claude_code/texte_unicode.hpp"
#include "donnees/descripteur.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace orvath::coeur::claude_code {

namespace {

using donnees::Descripteur;

using Horloge = std::chrono::steady_clock;

std::string description_systeme(int numero) {
  std::array<char, 256> tampon{};
  // The GNU strerror_r gives its own pointer, possibly not the buffer.
  return std::string(::strerror_r(numero, tampon.data(), tampon.size()));
}

bool est_executable(const std::string& chemin) {
  struct stat s;
  return ::stat(chemin.c_str(), &s) == 0 && S_ISREG(s.st_mode) && (s.st_mode & 0111) != 0;
}

// Kills the child's process group and reaps the child.
void tuer_et_attendre(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  int statut = 0;
  while (::waitpid(pid, &statut, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::optional<std::string> trouver_git(std::optional<std::string_view> chemin_de_recherche) {
  std::vector<std::string> dossiers;
  if (!chemin_de_recherche) {
    if (const char* path = std::getenv("PATH"); path != nullptr) chemin_de_recherche = path;
  }
  if (chemin_de_recherche) {
    const std::string_view texte = *chemin_de_recherche;
    // A PATH that is not UTF-8 counts as empty.
    if (utf8_avec_remplacement(texte) == texte) {
      std::size_t debut = 0;
      while (debut <= texte.size()) {
        const std::size_t fin = std::min(texte.find(':', debut), texte.size());
        const std::string_view entree = texte.substr(debut, fin - debut);
        if (entree.starts_with('/')) dossiers.emplace_back(entree);
        debut = fin + 1;
      }
    }
  }
  for (const char* d : {"/usr/bin", "/usr/local/bin", "/bin"}) dossiers.emplace_back(d);
  for (const std::string& dossier : dossiers) {
    std::string chemin = dossier;
    if (!chemin.ends_with('/')) chemin += '/';
    chemin += "git";
    if (est_executable(chemin)) return chemin;
  }
  return std::nullopt;
}

Environnement environnement_du_processus() {
  Environnement env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entree(*e);
    const std::size_t egal = entree.find('=');
    if (egal == std::string_view::npos) continue;
    env.emplace_back(std::string(entree.substr(0, egal)), std::string(entree.substr(egal + 1)));
  }
  return env;
}

Environnement environnement_pour_git(const Environnement& base, bool sans_reglages_globaux) {
  Environnement env;
  for (const auto& [nom, valeur] : base) {
    if (!nom.starts_with("GIT_")) env.emplace_back(nom, valeur);
  }
  env.emplace_back("GIT_CONFIG_NOSYSTEM", "1");
  if (sans_reglages_globaux) env.emplace_back("GIT_CONFIG_GLOBAL", "/dev/null");
  env.emplace_back("GIT_OPTIONAL_LOCKS", "0");
  env.emplace_back("GIT_TERMINAL_PROMPT", "0");
  return env;
}

std::expected<std::string, ErreurGit> executer_programme(const std::string& programme,
                                                          std::span<const std::string> arguments,
                                                          std::string_view dossier,
                                                          const Environnement& environnement,
                                                          std::chrono::milliseconds limite) {
  const auto echec_de_lancement = [](int numero) {
    return std::unexpected(
        ErreurGit{ErreurGit::Genre::lancement, fmt::format("git ne démarre pas ({})", description_systeme(numero))});
  };
  const Horloge::time_point echeance = Horloge::now() + limite;

  std::array<int, 2> tube{};
  if (::pipe2(tube.data(), O_CLOEXEC) != 0) return echec_de_lancement(errno);
  Descripteur lecture(tube[0]);
  Descripteur ecriture(tube[1]);

  std::vector<std::string> textes_env;
  textes_env.reserve(environnement.size());
  for (const auto& [nom, valeur] : environnement) textes_env.push_back(nom + "=" + valeur);
  std::vector<char*> envp;
  for (std::string& t : textes_env) envp.push_back(t.data());
  envp.push_back(nullptr);

  std::string nom_du_programme = programme.substr(programme.rfind('/') + 1);
  std::vector<std::string> copies(arguments.begin(), arguments.end());
  std::vector<char*> argv{nom_du_programme.data()};
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, ecriture.fd(), 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string dossier_texte(dossier);
  if (!dossier_texte.empty()) posix_spawn_file_actions_addchdir_np(&actions, dossier_texte.c_str());

  posix_spawnattr_t attributs;
  posix_spawnattr_init(&attributs);
  sigset_t aucun;
  sigemptyset(&aucun);
  sigset_t tous;
  sigfillset(&tous);
  posix_spawnattr_setsigmask(&attributs, &aucun);
  posix_spawnattr_setsigdefault(&attributs, &tous);
  posix_spawnattr_setpgroup(&attributs, 0);
  posix_spawnattr_setflags(&attributs, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  pid_t pid = -1;
  const int lance = ::posix_spawn(&pid, programme.c_str(), &actions, &attributs, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributs);
  if (lance != 0) return echec_de_lancement(lance);
  ecriture.fermer();

  const auto delai_depasse = [&] {
    tuer_et_attendre(pid);
    return std::unexpected(ErreurGit{ErreurGit::Genre::delai_depasse,
                                     fmt::format("git ne répond pas en {} ms", limite.count())});
  };

  std::string sortie;
  std::array<char, 16384> tampon{};
  while (true) {
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(echeance - Horloge::now());
    if (reste.count() <= 0) return delai_depasse();
    pollfd attente{lecture.fd(), POLLIN, 0};
    const int pret = ::poll(&attente, 1, static_cast<int>(std::min<long long>(reste.count() + 1, 1 << 30)));
    if (pret < 0) {
      if (errno == EINTR) continue;
      const int numero = errno;
      tuer_et_attendre(pid);
      return echec_de_lancement(numero);
    }
    if (pret == 0) continue;
    const ssize_t n = ::read(lecture.fd(), tampon.data(), tampon.size());
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      const int numero = errno;
      tuer_et_attendre(pid);
      return echec_de_lancement(numero);
    }
    if (n == 0) break;
    sortie.append(tampon.data(), static_cast<std::size_t>(n));
  }

  // The output is closed; the child ends right after, unless it hangs.
  int statut = 0;
  auto pause = std::chrono::microseconds(50);
  while (true) {
    const pid_t r = ::waitpid(pid, &statut, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) {
      return std::unexpected(ErreurGit{ErreurGit::Genre::echec, "git : fin inconnue"});
    }
    if (Horloge::now() >= echeance) return delai_depasse();
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
  if (!WIFEXITED(statut) || WEXITSTATUS(statut) != 0) {
    const int code = WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
    return std::unexpected(ErreurGit{ErreurGit::Genre::echec, fmt::format("git a échoué (code {})", code)});
  }
  return utf8_avec_remplacement(sortie);
}

std::expected<std::string, ErreurGit> executer_git(std::span<const std::string> arguments, std::string_view dossier,
                                                    const Environnement& environnement,
                                                    std::chrono::milliseconds limite,
                                                    const std::optional<std::string>& programme) {
  std::optional<std::string> chemin = programme ? programme : trouver_git();
  if (!chemin || !chemin->starts_with('/')) return std::unexpected(ErreurGit{ErreurGit::Genre::introuvable, "git introuvable"});
  std::vector<std::string> tous{"-c", "core.fsmonitor=false"};
  tous.insert(tous.end(), arguments.begin(), arguments.end());
  return executer_programme(*chemin, tous, dossier, environnement, limite);
}

}  // namespace orvath::coeur::claude_code
