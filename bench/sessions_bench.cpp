// Listing the agent's past sessions and the user's projects, as the
// screens ask for them: 2,000 transcripts in 200 project folders of the
// agent, and 200 git repositories under the home folder, generated once in
// a temporary folder. "Warm" runs keep the archive's caches and the
// repositories' remembered facts between lists, as the service does: the
// project list then surveys the 60 repositories it keeps and runs git for
// none of them while their files stay as they were; cold runs read every
// repository whole. The terrain's files are a few seconds old before the
// runs start, since a survey of files changed within the last seconds is
// not trusted.

#include "coeur/app/claude_code/archive_sessions.hpp"
#include "coeur/app/claude_code/memoire_des_depots.hpp"
#include "coeur/app/claude_code/projets.hpp"
#include "coeur/app/claude_code/tests/git_d_essai.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

#include <benchmark/benchmark.h>

#include <sys/time.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

namespace {

namespace fs = std::filesystem;
using namespace orvath::coeur::claude_code;
using namespace std::chrono_literals;

constexpr int nombre_de_projets = 200;
constexpr int transcriptions_par_projet = 10;
// The project folders under the home folder that the repositories share.
constexpr const char* racines_du_terrain[] = {"Projects", "code", "src", "dev"};

struct Terrain {
  orvath::essais::DossierTemporaire temporaire{"orvath-banc-sessions"};
  std::string maison = temporaire.chemin().string();
  OptionsDeDecouverte decouverte;

  Terrain() {
    const std::optional<std::string> git = trouver_git();
    if (!git) std::abort();
    decouverte.git.programme = git;
    decouverte.git.environnement_de_base = essais::base_d_essai(maison);

    for (int p = 0; p < nombre_de_projets; ++p) {
      const std::string depot = fmt::format("{}/{}/projet-{:03}", maison, racines_du_terrain[p % 4], p);
      fs::create_directories(depot);
      std::ofstream(depot + "/README.md") << "# projet " << p << "\n";
      std::ofstream(depot + "/notes.txt") << "à faire\n";
      const auto lancer = [&](std::vector<std::string> arguments) {
        if (!essais::git_d_essai(*git, *decouverte.git.environnement_de_base, depot, std::move(arguments))) {
          std::abort();
        }
      };
      lancer({"init", "-q"});
      lancer({"add", "README.md"});
      lancer({"commit", "-q", "-m", fmt::format("Début du projet {}", p)});
      const timeval t[2] = {{1'700'000'000 + p * 60, 0}, {1'700'000'000 + p * 60, 0}};
      ::utimes((depot + "/.git/index").c_str(), t);

      // The agent's transcripts of this project.
      const std::string dossier = fmt::format("{}/.claude/projects/-home-u-projet-{:03}", maison, p);
      fs::create_directories(dossier);
      for (int s = 0; s < transcriptions_par_projet; ++s) {
        std::ofstream f(fmt::format("{}/{:08x}-0000-4000-8000-{:012x}.jsonl", dossier, p, s));
        f << fmt::format(R"({{"type":"user","cwd":"{}","gitBranch":"main","uuid":"u0","timestamp":"2025-01-{:02}T10:00:00Z","message":{{"content":"Demande {} du projet {}"}}}})",
                         depot, 1 + s, s, p)
          << "\n";
        for (int l = 0; l < 20; ++l) {
          f << fmt::format(R"({{"type":"assistant","cwd":"{}","uuid":"a{}","timestamp":"2025-01-{:02}T10:{:02}:00Z","message":{{"content":[{{"type":"text","text":"{}"}},{{"type":"tool_use","name":"Bash","input":{{"command":"cargo test --all"}}}}]}}}})",
                           depot, l, 1 + s, l, std::string(200, 'r'))
            << "\n";
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(marge_de_course + 0.5));
  }
  std::string projets() const { return maison + "/.claude/projects"; }
};

const Terrain& terrain() {
  static const Terrain t;
  return t;
}

std::size_t compter(const ArchiveDesSessions& a) {
  std::size_t n = 0;
  for (const auto& g : a.groupes) n += g.sessions.size();
  return n;
}

// Both lists, the archive with the caches of the previous scan.
void sessions_et_projets(benchmark::State& etat) {
  const Terrain& t = terrain();
  CachesDeLArchive caches = parcourir_archive(t.projets(), {}).caches;
  OptionsDeDecouverte decouverte = t.decouverte;
  decouverte.git.memoire = std::make_shared<MemoireDesDepots>();
  (void)decouvrir_projets(t.maison, {}, 60, decouverte);
  for (auto _ : etat) {
    ArchiveDesSessions archive = parcourir_archive(t.projets(), std::move(caches));
    auto projets = decouvrir_projets(t.maison, {}, 60, decouverte);
    if (compter(archive) != nombre_de_projets * transcriptions_par_projet || projets.size() != 60) {
      etat.SkipWithError("listes incomplètes");
      break;
    }
    caches = std::move(archive.caches);
    benchmark::DoNotOptimize(projets);
  }
  etat.SetItemsProcessed(static_cast<std::int64_t>(etat.iterations()) * (nombre_de_projets * transcriptions_par_projet + 60));
}
BENCHMARK(sessions_et_projets)->Name("claude/sessions/orvath")->Unit(benchmark::kMillisecond)->UseRealTime();

void archive_chaude(benchmark::State& etat) {
  const Terrain& t = terrain();
  CachesDeLArchive caches = parcourir_archive(t.projets(), {}).caches;
  for (auto _ : etat) {
    ArchiveDesSessions archive = parcourir_archive(t.projets(), std::move(caches));
    caches = std::move(archive.caches);
    benchmark::DoNotOptimize(archive.groupes);
  }
  etat.SetItemsProcessed(static_cast<std::int64_t>(etat.iterations()) * nombre_de_projets * transcriptions_par_projet);
}
BENCHMARK(archive_chaude)->Name("claude/archive-chaude/orvath")->Unit(benchmark::kMillisecond)->UseRealTime();

void archive_froide(benchmark::State& etat) {
  const Terrain& t = terrain();
  for (auto _ : etat) {
    ArchiveDesSessions archive = parcourir_archive(t.projets(), {});
    benchmark::DoNotOptimize(archive.groupes);
  }
  etat.SetItemsProcessed(static_cast<std::int64_t>(etat.iterations()) * nombre_de_projets * transcriptions_par_projet);
}
BENCHMARK(archive_froide)->Name("claude/archive-froide/orvath")->Unit(benchmark::kMillisecond)->UseRealTime();

// The project list alone, repositories read one at a time or eight at once,
// cold or with the facts remembered from a first list; "statut-relu" keeps
// the facts but never trusts a survey of the work trees, whose "README.md"
// it dates a day ahead, so "git status" runs for every repository at every
// list. It is registered last, since it leaves the terrain so.
enum class Memoire { aucune, entiere, sans_statut };
void projets(benchmark::State& etat, std::size_t lectures, Memoire memoire) {
  const Terrain& t = terrain();
  OptionsDeDecouverte options = t.decouverte;
  options.lectures_simultanees = lectures;
  if (memoire == Memoire::sans_statut) {
    const timeval demain[2] = {{::time(nullptr) + 86'400, 0}, {::time(nullptr) + 86'400, 0}};
    for (int p = 0; p < nombre_de_projets; ++p) {
      const std::string fichier = fmt::format("{}/{}/projet-{:03}/README.md", t.maison, racines_du_terrain[p % 4], p);
      if (::utimes(fichier.c_str(), demain) != 0) std::abort();
    }
  }
  if (memoire != Memoire::aucune) {
    options.git.memoire = std::make_shared<MemoireDesDepots>();
    (void)decouvrir_projets(t.maison, {}, 60, options);
  }
  for (auto _ : etat) benchmark::DoNotOptimize(decouvrir_projets(t.maison, {}, 60, options));
  etat.SetItemsProcessed(static_cast<std::int64_t>(etat.iterations()) * 60);
}
// The candidates listed, dated and sorted, without a git run (limit 0):
// the part of the project list that does not wait for git.
void projets_sans_git(benchmark::State& etat) {
  const Terrain& t = terrain();
  for (auto _ : etat) benchmark::DoNotOptimize(decouvrir_projets(t.maison, {}, 0, t.decouverte));
  etat.SetItemsProcessed(static_cast<std::int64_t>(etat.iterations()) * nombre_de_projets);
}
BENCHMARK(projets_sans_git)->Name("claude/projets-sans-git/orvath")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_CAPTURE(projets, huit, 8, Memoire::entiere)->Name("claude/projets/orvath")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(projets, froid, 8, Memoire::aucune)->Name("claude/projets-froid/orvath")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(projets, un, 1, Memoire::entiere)->Name("claude/projets-un-a-un/orvath")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(projets, statut_relu, 8, Memoire::sans_statut)
    ->Name("claude/projets-statut-relu/orvath")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
