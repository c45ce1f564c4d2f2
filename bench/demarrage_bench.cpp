// Time from start to ready of the desktop program without window, beside
// /bin/true: the program is started on a data folder of its own, and is
// ready when it writes its readiness line ("Orvath est prête") at level
// info; it is then stopped, outside the measured time. /bin/true is timed
// from its start to its end.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

#ifdef ORVATH_PROGRAMME
constexpr const char* programme_orvath = ORVATH_PROGRAMME;
#else
constexpr const char* programme_orvath = nullptr;
#endif

using Horloge = std::chrono::steady_clock;

constexpr std::string_view ligne_prete = "Orvath est prête";

// A folder of the benchmark's own: data folder, runtime folder, home.
class Dossier {
 public:
  Dossier() {
    char modele[] = "/tmp/orvath-banc-demarrage-XXXXXX";
    chemin_ = ::mkdtemp(modele);
    std::filesystem::create_directories(chemin_ + "/run");
    std::filesystem::permissions(chemin_ + "/run", std::filesystem::perms::owner_all);
  }
  ~Dossier() { std::filesystem::remove_all(chemin_); }
  const std::string& chemin() const { return chemin_; }

 private:
  std::string chemin_;
};

struct Lance {
  pid_t pid = -1;
  int erreurs = -1;  // reading end of its standard error
};

Lance lancer(std::vector<std::string> argv, std::vector<std::string> env) {
  int tube[2];
  if (::pipe2(tube, O_CLOEXEC) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, tube[1], 2);
  std::vector<char*> a;
  for (auto& s : argv) a.push_back(s.data());
  a.push_back(nullptr);
  std::vector<char*> e;
  for (auto& s : env) e.push_back(s.data());
  e.push_back(nullptr);
  Lance lance;
  if (::posix_spawn(&lance.pid, a[0], &actions, nullptr, a.data(), e.data()) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  ::close(tube[1]);
  lance.erreurs = tube[0];
  return lance;
}

// Reads the standard error until the readiness line; false at its end.
bool attendre_pret(int fd) {
  std::string lu;
  char tampon[4096];
  for (;;) {
    const ssize_t n = ::read(fd, tampon, sizeof tampon);
    if (n <= 0) return false;
    lu.append(tampon, static_cast<std::size_t>(n));
    if (lu.find(ligne_prete) != std::string::npos) return true;
  }
}

void attendre_fin(pid_t pid) {
  int statut = 0;
  while (::waitpid(pid, &statut, 0) < 0) {
  }
}

void pret_orvath(benchmark::State& etat) {
  if (programme_orvath == nullptr) {
    etat.SkipWithError("orvath n'est pas construit");
    for (auto _ : etat) {
    }
    return;
  }
  Dossier dossier;
  const std::vector<std::string> env{"HOME=" + dossier.chemin() + "/maison",
                                     "XDG_RUNTIME_DIR=" + dossier.chemin() + "/run",
                                     "ORVATH_JOURNAL=orvath=info", "ORVATH_JOURNAL_STYLE=never",
                                     "PATH=/usr/bin:/bin"};
  const std::vector<std::string> argv{programme_orvath, "--donnees", dossier.chemin() + "/donnees"};
  for (auto _ : etat) {
    const auto debut = Horloge::now();
    const Lance lance = lancer(argv, env);
    const bool pret = attendre_pret(lance.erreurs);
    etat.SetIterationTime(std::chrono::duration<double>(Horloge::now() - debut).count());
    ::kill(lance.pid, SIGTERM);
    attendre_fin(lance.pid);
    ::close(lance.erreurs);
    if (!pret) {
      etat.SkipWithError("orvath s'est arrêté avant d'être prêt");
      break;
    }
  }
  etat.SetItemsProcessed(etat.iterations());
}

void pret_true(benchmark::State& etat) {
  for (auto _ : etat) {
    const auto debut = Horloge::now();
    const Lance lance = lancer({"/bin/true"}, {"PATH=/usr/bin:/bin"});
    attendre_fin(lance.pid);
    etat.SetIterationTime(std::chrono::duration<double>(Horloge::now() - debut).count());
    ::close(lance.erreurs);
  }
  etat.SetItemsProcessed(etat.iterations());
}

BENCHMARK(pret_orvath)->Name("demarrage/pret/orvath")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(pret_true)->Name("demarrage/pret/true")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
