// Wall time of one hook event through orvath-hook, beside /bin/true: the
// agent starts the hook program for every tool use, so its whole run (start,
// read, host walk, connection, send, exit) is compared with the cheapest
// program there is. A small listener in the benchmark plays the desktop
// program and reads each request to its end.
//
// Also the run for an event whose "tool_input" holds a million members
// (about 17 MB): the line must shed most of them to fit the desktop
// program's limit, and the goal is under one second.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/soutien/chemins.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

extern char** environ;

namespace {

// The built hook program.
const char* const programme_crochet = orvath::essais::programme_crochet().c_str();

// A non-permission event as the agent sends it after a tool use.
constexpr std::string_view evenement =
    R"({"session_id":"3f1c2a9e-5b7d-4e21-9a0c-7d1e2f3a4b5c","transcript_path":"/home/u/.claude/projects/p/3f1c.jsonl",)"
    R"("cwd":"/home/u/projets/p","hook_event_name":"PostToolUse","tool_name":"Bash",)"
    R"("tool_input":{"command":"ls -la","description":"Liste"},)"
    R"("tool_response":{"stdout":"total 8\ndrwxr-xr-x 2 u u 4096 .\n","stderr":"","interrupted":false}})";

// A permission request whose "tool_input" holds `n` small members.
std::string evenement_volumineux(int n) {
  std::string texte = R"({"hook_event_name":"PreToolUse","session_id":"s","tool_name":"Edit","tool_input":{)";
  for (int i = 0; i < n; ++i) {
    if (i != 0) texte += ',';
    texte += "\"k" + std::to_string(i) + "\":" + std::to_string(i);
  }
  return texte + "}}";
}

// The listening side: accepts connections and reads each one to its end.
class Ecouteur {
 public:
  explicit Ecouteur(std::string_view evenement = ::evenement) {
    std::filesystem::create_directory(dossier_ + "/orvath");
    chemin_ = dossier_ + "/orvath/crochet.sock";
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    std::strncpy(adresse.sun_path, chemin_.c_str(), sizeof adresse.sun_path - 1);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 || ::listen(fd_, 64) != 0) {
      std::abort();
    }
    fil_ = std::thread([this] { servir(); });
    evenement_ = dossier_ + "/evenement.json";
    const int f = ::open(evenement_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (::write(f, evenement.data(), evenement.size()) != static_cast<ssize_t>(evenement.size())) std::abort();
    ::close(f);
  }
  ~Ecouteur() {
    arret_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    fil_.join();
    ::close(fd_);
  }
  const std::string& dossier() const { return dossier_; }
  const std::string& fichier_evenement() const { return evenement_; }
  long recues() const { return recues_.load(); }

 private:
  void servir() {
    char tampon[4096];
    while (!arret_) {
      const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      bool ligne = false;
      for (;;) {
        const ssize_t n = ::read(c, tampon, sizeof tampon);
        if (n <= 0) break;
        if (std::memchr(tampon, '\n', static_cast<std::size_t>(n)) != nullptr) ligne = true;
      }
      if (ligne) ++recues_;
      ::close(c);
    }
  }

  orvath::essais::DossierTemporaire temporaire_{"orvath-banc-crochet"};
  std::string dossier_ = temporaire_.chemin().string();
  std::string chemin_;
  std::string evenement_;
  int fd_ = -1;
  std::atomic<bool> arret_{false};
  std::atomic<long> recues_{0};
  std::thread fil_;
};

// Starts `programme` with the event on standard input and waits for it.
void lancer(const char* programme, const std::string& entree, char* const* env) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, entree.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(programme), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, programme, &actions, nullptr, argv, env) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  int statut = 0;
  while (::waitpid(pid, &statut, 0) < 0) {
  }
}

void mesurer(benchmark::State& etat, const char* programme, std::string_view evenement = ::evenement) {
  Ecouteur ecouteur(evenement);
  std::string variable = "XDG_RUNTIME_DIR=" + ecouteur.dossier();
  std::vector<char*> env = {variable.data(), nullptr};
  for (auto _ : etat) {
    lancer(programme, ecouteur.fichier_evenement(), env.data());
  }
  etat.SetItemsProcessed(etat.iterations());
  if (programme == programme_crochet && ecouteur.recues() == 0) etat.SkipWithError("aucune requête reçue");
}

void crochet(benchmark::State& etat) {
  mesurer(etat, programme_crochet);
}

void vrai(benchmark::State& etat) { mesurer(etat, "/bin/true"); }

void million_de_membres(benchmark::State& etat) {
  mesurer(etat, programme_crochet, evenement_volumineux(1'000'000));
}

BENCHMARK(crochet)->Name("crochet/evenement/orvath")->UseRealTime();
BENCHMARK(million_de_membres)->Name("crochet/million_de_membres/orvath")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(vrai)->Name("crochet/evenement/true")->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
