// Risk verdicts of shell commands: a corpus of a few thousand commands of
// the kinds a coding agent runs, generated from templates with a fixed
// seed, judged in a real project folder with a home folder around it.

#include "coeur/app/claude_code/decoupage_shell.hpp"
#include "coeur/app/claude_code/regles_risque.hpp"
#include "coeur/app/claude_code/verdict.hpp"
#include "tests/soutien/dossier_temporaire.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orvath::coeur::claude_code;

// The home folder and its project, made once for the whole run.
struct Terrain {
  orvath::essais::DossierTemporaire temporaire{"orvath-banc-risque"};
  std::string maison = temporaire.chemin().string();
  std::string projet;
  std::string donnees;

  Terrain() {
    projet = maison + "/code/projet";
    donnees = maison + "/.local/share/orvath";
    for (const char* d : {"src/core", "src/ui", "tests", "docs", "target", ".git"}) fs::create_directories(projet + "/" + d);
    fs::create_directories(donnees);
    for (const char* f : {"README.md", "Cargo.toml", "package.json", "src/main.rs", "src/core/mod.rs", "src/ui/vue.rs",
                          "tests/test_api.py", "docs/guide.md"}) {
      std::ofstream(projet + "/" + f) << "x\n";
    }
  }
};

const Terrain& terrain() {
  static const Terrain t;
  return t;
}

std::vector<std::string> corpus(std::size_t taille) {
  const std::vector<std::string> gabarits{
      "ls -la {d}", "ls {d}", "cat {f}", "git status", "git status --short", "git diff --stat",
      "git diff --cached -- {f}", "git log --oneline -20", "git log -5 --format=%s", "git show HEAD --stat",
      "git add {f} && git commit -m '{m}'", "git checkout -b {m}", "git push origin {m}", "git stash pop",
      "grep -rn '{m}' {d}", "grep -rn --include=*.rs {m} {d} | head -20", "rg {m} {d}", "rg -n {m} -g '*.rs'",
      "cargo test", "cargo build --release", "cargo clippy --all-targets", "cargo test -- --nocapture",
      "npm run test", "npm run build", "npm install {m}", "npm run deploy", "python3 -m pytest {d} -x",
      "pytest -k {m} tests", "python3 scripts/{m}.py", "cd {d} && ls -la", "cd {d} && cat ../README.md",
      "find . -name '*.rs' -type f", "find {d} -name *.py", "find . -name '*.tmp' -delete", "head -50 {f}",
      "tail -n 20 {f}", "wc -l {f} {f}", "echo '{m}' > {f}", "echo done", "mkdir -p {d}/nouveau",
      "touch {f}", "rm -rf target", "rm {f}", "curl -s https://example.org/{m}", "sudo apt install {m}",
      "diff -u {f} {f}", "sort {f} | uniq -c | sort -rn | head", "echo $PATH", "make -j8", "go test ./...",
      "docker ps", "cat {f} | grep {m} | wc -l", "ls {d}/*.rs", "tree -L 2 {d}", "du -sh {d}", "stat {f}",
      "sed -i 's/a/b/' {f}", "cat ~/.ssh/config", "FOO=1 cargo run", "cat {f} 2>/dev/null | head -5",
      "ls -la src | grep {m}", "git log --ext-diff", "uniq -c {f}", "sort -o {f} {f}", "which cargo",
      "pwd && ls", "date -u", "basename {f}", "dirname {f}", "cut -d, -f1 {f}", "tr a-z A-Z < {f}",
      "ls -la /etc", "cat {f} > /tmp/{m}.txt", "systemctl status nginx"};
  const std::vector<std::string> dossiers{"src", "src/core", "tests", "docs", ".", "src/ui", "../autre", "/etc",
                                          "target/debug", "nouveau/dossier"};
  const std::vector<std::string> fichiers{"README.md", "Cargo.toml", "src/main.rs", "src/core/mod.rs",
                                          "tests/test_api.py", "docs/guide.md", "package.json", "out.log",
                                          "src/ui/vue.rs", "notes.txt", "../secret.txt", "Makefile"};
  const std::vector<std::string> mots{"fix", "parse", "config", "TODO", "erreur", "main", "test_api", "render"};
  std::mt19937 tirage(20240601);
  const auto choisir = [&](const std::vector<std::string>& v) -> const std::string& {
    return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(tirage)];
  };
  std::vector<std::string> lignes;
  lignes.reserve(taille);
  while (lignes.size() < taille) {
    std::string l = choisir(gabarits);
    for (std::size_t p; (p = l.find('{')) != std::string::npos;) {
      const char c = l[p + 1];
      const std::string& s = c == 'd' ? choisir(dossiers) : c == 'f' ? choisir(fichiers) : choisir(mots);
      l.replace(p, 3, s);
    }
    lignes.push_back(std::move(l));
  }
  return lignes;
}

const std::vector<std::string>& lignes() {
  static const std::vector<std::string> l = corpus(4000);
  return l;
}

void verdicts(benchmark::State& etat) {
  const Terrain& t = terrain();
  MemoireDeRisque memoire;
  memoire.dossiers_compiles["session"].insert(t.projet);
  ReglagesGitDesDossiers reglages{{t.projet, std::nullopt}};
  const ContexteDeRisque contexte{t.maison, t.donnees, memoire, reglages};
  const std::vector<std::string>& l = lignes();
  std::size_t i = 0;
  for (auto _ : etat) {
    auto v = evaluer_risque(contexte, "Bash", l[i], t.projet, "session");
    benchmark::DoNotOptimize(v);
    if (++i == l.size()) i = 0;
  }
  etat.SetItemsProcessed(static_cast<std::int64_t>(etat.iterations()));
}
BENCHMARK(verdicts)->Name("claude/verdict/orvath");

void decoupage(benchmark::State& etat) {
  const std::vector<std::string>& l = lignes();
  std::size_t i = 0;
  std::int64_t octets = 0;
  for (auto _ : etat) {
    auto r = decouper_commande_shell(l[i]);
    benchmark::DoNotOptimize(r);
    octets += static_cast<std::int64_t>(l[i].size());
    if (++i == l.size()) i = 0;
  }
  etat.SetItemsProcessed(static_cast<std::int64_t>(etat.iterations()));
  etat.SetBytesProcessed(octets);
}
BENCHMARK(decoupage)->Name("claude/decoupage/orvath");

void regles(benchmark::State& etat) {
  const Terrain& t = terrain();
  const std::vector<std::string>& l = lignes();
  std::size_t i = 0;
  for (auto _ : etat) {
    auto r = chercher_regle_de_risque(l[i], t.maison);
    benchmark::DoNotOptimize(r);
    if (++i == l.size()) i = 0;
  }
  etat.SetItemsProcessed(static_cast<std::int64_t>(etat.iterations()));
}
BENCHMARK(regles)->Name("claude/regles/orvath");

}  // namespace

BENCHMARK_MAIN();
