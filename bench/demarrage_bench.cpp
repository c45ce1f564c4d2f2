// Time from start to ready of the desktop program without window, beside
// /bin/true: the program is started on a data folder of its own, and is
// ready when it writes its readiness line ("Orvath est prête") at level
// info; it is then stopped, outside the measured time. /bin/true is timed
// from its start to its end.
//
// With an account present, against the local relay (node): "compte" opens
// the account of a device already registered (vault, identity record,
// registry, engine); "inscription" opens it on a device that registers at
// each start (signing keys, challenge, proof of work at the local relay's
// low demand, pre-key upkeep started after readiness).
//
// "arret-ouverture" times the stop instead: an account opening waits for a
// relay that takes the connection and never answers, and the time runs from
// the end signal to the program's exit.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "coeur/relais/tests/relais_local.hpp"
#include "bureau/tests/relais_muet.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "protocole/accord_hybride.hpp"
#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"
#include "tests/soutien/chemins.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

namespace {

using namespace orvath;

// The built desktop program.
const char* const programme_orvath = orvath::essais::programme_orvath().c_str();

using Horloge = std::chrono::steady_clock;

constexpr std::string_view ligne_prete = "Orvath est prête";

// A folder of the benchmark's own: data folder, runtime folder, home.
class Dossier {
 public:
  Dossier() {
    std::filesystem::create_directories(chemin_ + "/run");
    std::filesystem::permissions(chemin_ + "/run", std::filesystem::perms::owner_all);
  }
  const std::string& chemin() const { return chemin_; }
  // The environment of a program started here: its home and runtime
  // folders inside, the log at "info" for the readiness line.
  std::vector<std::string> environnement() const {
    return {"HOME=" + chemin_ + "/maison", "XDG_RUNTIME_DIR=" + chemin_ + "/run", "ORVATH_JOURNAL=orvath=info",
            "ORVATH_JOURNAL_STYLE=never", "PATH=/usr/bin:/bin"};
  }

 private:
  orvath::essais::DossierTemporaire temporaire_{"orvath-banc-demarrage"};
  std::string chemin_ = temporaire_.chemin().string();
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

// Starts orvath with `arguments` (given the run's folder) until its
// readiness line, each iteration timed from the start to that line.
void jusqu_a_pret(benchmark::State& etat,
                  const std::function<std::vector<std::string>(const Dossier&)>& arguments) {
  Dossier dossier;
  const std::vector<std::string> env = dossier.environnement();
  std::vector<std::string> argv{programme_orvath};
  for (std::string& a : arguments(dossier)) argv.push_back(std::move(a));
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

void pret_orvath(benchmark::State& etat) {
  jusqu_a_pret(etat, [](const Dossier& d) { return std::vector<std::string>{"--donnees", d.chemin() + "/donnees"}; });
}

// The sample mode: "--exemple" builds its sample state and services in
// memory, with no account, core or relay.
void pret_exemple(benchmark::State& etat) {
  jusqu_a_pret(etat, [](const Dossier&) { return std::vector<std::string>{"--exemple"}; });
}

// One start of orvath to its readiness line; the time taken, or nothing
// when it stopped before.
std::optional<double> un_demarrage(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  const auto debut = Horloge::now();
  const Lance lance = lancer(argv, env);
  const bool pret = attendre_pret(lance.erreurs);
  const double duree = std::chrono::duration<double>(Horloge::now() - debut).count();
  ::kill(lance.pid, SIGTERM);
  attendre_fin(lance.pid);
  ::close(lance.erreurs);
  if (!pret) return std::nullopt;
  return duree;
}

std::string lire(const std::filesystem::path& chemin) {
  std::string contenu;
  if (FILE* f = std::fopen(chemin.c_str(), "rb")) {
    char tampon[256];
    std::size_t n;
    while ((n = std::fread(tampon, 1, sizeof tampon, f)) > 0) contenu.append(tampon, n);
    std::fclose(f);
  }
  return contenu;
}

// The account's secret sealed with the data folder's device key, as the
// program seals its secrets.
bool creer_le_compte(const std::filesystem::path& donnees) {
  const std::string cle = lire(donnees / "secrets/.enveloppe");
  if (cle.size() != 32) return false;
  protocole::Nonce nonce;
  protocole::tirer_octets(nonce);
  std::vector<std::uint8_t> entropie(16);
  protocole::tirer_octets(entropie);
  const auto scelle = protocole::sceller_aes_gcm(
      {reinterpret_cast<const std::uint8_t*>(cle.data()), cle.size()}, nonce, entropie, {});
  if (!scelle) return false;
  FILE* f = std::fopen((donnees / "secrets/entropy").c_str(), "wb");
  if (f == nullptr) return false;
  const bool ecrit = std::fwrite(scelle->data(), 1, scelle->size(), f) == scelle->size();
  return std::fclose(f) == 0 && ecrit;
}

void pret_avec_compte(benchmark::State& etat, bool inscription) {
  using coeur::relais::essais::RelaisLocal;
  if (const std::string absent = RelaisLocal::absent(); !absent.empty()) {
    etat.SkipWithError(absent.c_str());
    for (auto _ : etat) {
    }
    return;
  }
  RelaisLocal relais;
  Dossier dossier;
  const std::filesystem::path donnees = dossier.chemin() + "/donnees";
  const std::vector<std::string> env = dossier.environnement();
  const std::vector<std::string> argv{programme_orvath, "--donnees", donnees.string(), "--relais", relais.adresse(),
                                      "--relais-cle", donnees::encoder_base64(relais.cle())};
  // The data folder and its key, the account, then (for "compte") the
  // device's registration, all before the measured starts.
  if (!relais.pret() || !un_demarrage({programme_orvath, "--donnees", donnees.string()}, env) ||
      !creer_le_compte(donnees) || (!inscription && !un_demarrage(argv, env))) {
    etat.SkipWithError("le compte d'essai ne se prépare pas");
    for (auto _ : etat) {
    }
    return;
  }
  for (auto _ : etat) {
    if (inscription) {
      std::filesystem::remove(donnees / "secrets/device");
      std::filesystem::remove(donnees / "secrets/partage");
      std::filesystem::remove_all(donnees / "Zerval");
    }
    const auto duree = un_demarrage(argv, env);
    if (!duree) {
      etat.SkipWithError("orvath s'est arrêté avant d'être prêt");
      break;
    }
    etat.SetIterationTime(*duree);
  }
  etat.SetItemsProcessed(etat.iterations());
}

void arret_pendant_l_ouverture(benchmark::State& etat) {
  bureau::essai::RelaisMuet relais;
  Dossier dossier;
  const std::filesystem::path donnees = dossier.chemin() + "/donnees";
  const std::vector<std::string> env = dossier.environnement();
  const std::vector<std::string> argv{programme_orvath, "--donnees", donnees.string(), "--relais", relais.adresse(),
                                      "--relais-cle", bureau::essai::RelaisMuet::cle()};
  if (!relais.pret() || !un_demarrage({programme_orvath, "--donnees", donnees.string()}, env) ||
      !creer_le_compte(donnees)) {
    etat.SkipWithError("le compte d'essai ne se prépare pas");
    for (auto _ : etat) {
    }
    return;
  }
  for (auto _ : etat) {
    const Lance lance = lancer(argv, env);
    if (!relais.attendre_connexion(std::chrono::seconds(10))) {
      ::kill(lance.pid, SIGKILL);
      attendre_fin(lance.pid);
      ::close(lance.erreurs);
      etat.SkipWithError("l'ouverture n'a pas joint le relais");
      break;
    }
    const auto debut = Horloge::now();
    ::kill(lance.pid, SIGTERM);
    attendre_fin(lance.pid);
    etat.SetIterationTime(std::chrono::duration<double>(Horloge::now() - debut).count());
    ::close(lance.erreurs);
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
BENCHMARK(pret_exemple)->Name("demarrage/pret/exemple")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pret_avec_compte, compte, false)
    ->Name("demarrage/pret-compte/orvath")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pret_avec_compte, inscription, true)
    ->Name("demarrage/pret-inscription/orvath")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(arret_pendant_l_ouverture)
    ->Name("demarrage/arret-ouverture/orvath")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(pret_true)->Name("demarrage/pret/true")->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
