// The risk verdict of a tool use, the files-writing test and the risk
// memory, on a real home folder, project and data folder.

#include "coeur/app/claude_code/verdict.hpp"
#include "coeur/app/claude_code/chemins.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "coeur/app/claude_code/tests/impression_verdict.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace orvath::coeur::claude_code {
namespace {

std::optional<VerdictDeRisque> sur(std::string libelle) { return VerdictDeRisque{std::move(libelle), false}; }
std::optional<VerdictDeRisque> dangereux(std::string libelle) { return VerdictDeRisque{std::move(libelle), true}; }

const std::string coupe = "cargo test\n… texte coupé : encore 3 lignes";
const std::string dans_la_maison = "session lancée dans le dossier personnel : pas de dossier de projet à suivre";

class VerdictClaude : public testing::Test {
 protected:
  void SetUp() override {
    maison_ = racine_.dossier("maison");
    projet_ = racine_.dossier("maison/projet");
    donnees_ = racine_.dossier("donnees-orvath");
    racine_.dossier("maison/projet/src");
    racine_.dossier("maison/.ssh");
    std::filesystem::create_symlink(racine_ / "dehors", racine_ / "maison/projet/sortie");
    racine_.dossier("dehors");
    reglages_[projet_] = std::nullopt;
  }

  std::optional<VerdictDeRisque> evaluer(std::string_view outil, std::string_view detail,
                                         std::string_view cwd = {}, std::string_view session = "s1") {
    const ContexteDeRisque contexte{maison_, donnees_, memoire_, reglages_};
    return evaluer_risque(contexte, outil, detail, cwd.empty() ? std::string_view(projet_) : cwd, session);
  }

  orvath::essais::DossierTemporaire racine_;
  std::string maison_, projet_, donnees_;
  MemoireDeRisque memoire_;
  ReglagesGitDesDossiers reglages_;
};

TEST_F(VerdictClaude, OutilsExternesEtInconnus) {
  EXPECT_EQ(evaluer("mcp__github__create_issue", "x", maison_), sur("outil externe (mcp__github__create_issue)"));
  EXPECT_EQ(evaluer("mcp__", "x"), sur("outil externe (mcp__)"));
  EXPECT_EQ(evaluer("mcp_", "x"), sur("outil inconnu (mcp_)"));
  EXPECT_EQ(evaluer("Foo", "x"), sur("outil inconnu (Foo)"));
  EXPECT_EQ(evaluer("bash", "ls"), sur("outil inconnu (bash)"));
}

TEST_F(VerdictClaude, DetailCoupe) {
  EXPECT_EQ(evaluer("TodoWrite", coupe), dangereux("commande trop longue pour être vérifiée"));
  EXPECT_EQ(evaluer("Bash", coupe), dangereux("commande trop longue pour être vérifiée"));
  EXPECT_EQ(evaluer("TodoWrite", "x", maison_), std::nullopt);
  EXPECT_EQ(evaluer("Task", "x", maison_), std::nullopt);
}

TEST_F(VerdictClaude, OutilsDeRechercheEtDuWeb) {
  EXPECT_EQ(evaluer("Glob", "src/**/*.rs"), sur("recherche hors du dossier du projet"));
  EXPECT_EQ(evaluer("Grep", "/etc"), sur("recherche hors du dossier du projet"));
  EXPECT_EQ(evaluer("WebFetch", "https://x"), sur("accès au web"));
}

TEST_F(VerdictClaude, Lecture) {
  const auto sensible = dangereux("lecture d'un dossier sensible");
  EXPECT_EQ(evaluer("Read", "~/.ssh/id_ed25519"), sensible);
  EXPECT_EQ(evaluer("Read", "~/.SSH/config"), sensible);
  EXPECT_EQ(evaluer("NotebookRead", maison_ + "/.aws/credentials"), sensible);
  EXPECT_EQ(evaluer("Read", "src/main.rs"), std::nullopt);
  EXPECT_EQ(evaluer("Read", " src/main.rs\n"), std::nullopt);
  EXPECT_EQ(evaluer("Read", "/etc/hostname"), sur("lecture hors du dossier du projet"));
  EXPECT_EQ(evaluer("Read", "sortie/x"), sur("lecture hors du dossier du projet"));
  // Another user's folder under "/home" and the data folder in use are
  // sensitive too, wherever the home folder is.
  EXPECT_EQ(evaluer("Read", "/home/quelquun/.ssh/id_rsa"), sensible);
  EXPECT_EQ(evaluer("Read", "/home/quelquun/.aws"), sensible);
  EXPECT_EQ(evaluer("Read", "/home/quelquun/notes.txt"), sur("lecture hors du dossier du projet"));
  EXPECT_EQ(evaluer("Read", donnees_ + "/comptes.json"), sensible);
}

TEST_F(VerdictClaude, Ecriture) {
  const auto sensible = dangereux("écriture dans un dossier sensible");
  EXPECT_EQ(evaluer("Write", "/etc/hosts"), sensible);
  EXPECT_EQ(evaluer("Edit", "~/.bashrc"), sensible);
  EXPECT_EQ(evaluer("Write", "/home/quelquun/.profile"), sensible);
  EXPECT_EQ(evaluer("MultiEdit", donnees_ + "/reglages.json"), sensible);
  EXPECT_EQ(evaluer("Write", "Makefile"),
            dangereux("fichier du projet qui lance des commandes (réglages, crochets, compilation)"));
  EXPECT_EQ(evaluer("NotebookEdit", "src/x.ipynb"), std::nullopt);
  EXPECT_EQ(evaluer("Write", (racine_ / "x").string()), dangereux("écriture hors du dossier du projet"));
  // Through a link inside the project that leads out of it.
  EXPECT_EQ(evaluer("Write", "sortie/x"), dangereux("écriture hors du dossier du projet"));
}

TEST_F(VerdictClaude, SessionDansLeDossierPersonnel) {
  EXPECT_EQ(evaluer("Read", "notes.txt", maison_), sur(dans_la_maison));
  EXPECT_EQ(evaluer("Bash", "ls", maison_), sur(dans_la_maison));
  EXPECT_EQ(evaluer("Bash", "ls", maison_ + "/"), sur(dans_la_maison));
  EXPECT_EQ(evaluer("Bash", "ls", "/Users"), sur(dans_la_maison));
  EXPECT_EQ(evaluer("Bash", "ls"), std::nullopt);
}

TEST_F(VerdictClaude, CommandesShell) {
  EXPECT_EQ(evaluer("Bash", "ls -la src | grep foo"), std::nullopt);
  EXPECT_EQ(evaluer("Bash", "rm -rf build"), dangereux("suppression récursive ou forcée"));
  // The home folder in use names the user's sensitive files.
  EXPECT_EQ(evaluer("Bash", "cat " + maison_ + "/.ssh/id_rsa"), dangereux("fichier de sécurité ou de réglages"));
  EXPECT_EQ(evaluer("Bash", "make"), sur("commande hors de la liste sûre (make)"));
  EXPECT_EQ(evaluer("Bash", "git status"), std::nullopt);
  reglages_.clear();
  EXPECT_EQ(evaluer("Bash", "git status"),
            dangereux("réglages git du dépôt qui lancent des commandes (réglages git non vérifiés)"));
}

TEST_F(VerdictClaude, LaMemoireDonneLesAvisDeCompilation) {
  EXPECT_EQ(evaluer("Bash", "cargo test"),
            sur("première compilation ou premiers essais de la session : le code du projet s'exécutera"));
  memoire_.dossiers_compiles["s1"].insert(projet_);
  EXPECT_EQ(evaluer("Bash", "cargo test"), std::nullopt);
  EXPECT_EQ(evaluer("Bash", "cargo test", {}, "s2"),
            sur("première compilation ou premiers essais de la session : le code du projet s'exécutera"));
  memoire_.chemins_modifies.insert(projet_ + "/src");
  EXPECT_EQ(evaluer("Bash", "cargo test"),
            sur("compilation ou essais après une modification du code : le code du projet s'exécutera"));
}

TEST(EcritDesFichiers, SelonLOutilEtLaCommande) {
  const struct {
    std::string_view outil, detail;
    bool attendu;
  } cas[] = {{"Edit", "x", true},
             {"NotebookEdit", "x", true},
             {"Read", "x", false},
             {"Bash", "ls -la", false},
             {"Bash", "echo x > f", true},
             {"Bash", "echo x > /dev/null", false},
             {"Bash", "echo $X", true},
             {"Bash", "ls\n… texte coupé : encore 2 lignes", true},
             {"Bash", "mkdir x", true},
             {"Bash", "git status && git diff", false},
             {"Bash", "npm install", true},
             {"WebFetch", "x", false}};
  for (const auto& c : cas) EXPECT_EQ(ecrit_des_fichiers(c.outil, c.detail), c.attendu) << c.outil << " " << c.detail;
}

TEST(NoterCheminsModifies, NoteLeDossierEtLesChemins) {
  orvath::essais::DossierTemporaire racine;
  const std::string cwd = racine.dossier("p");
  const std::string ailleurs = racine.dossier("ailleurs");
  using Ensemble = std::set<std::string, std::less<>>;

  MemoireDeRisque m;
  noter_chemins_modifies(m, cwd + "/", "Write", "  " + ailleurs + "/f.txt ");
  EXPECT_EQ(m.chemins_modifies, (Ensemble{cwd, ailleurs}));

  m = {};
  noter_chemins_modifies(m, cwd, "Edit", "relatif.txt");
  EXPECT_EQ(m.chemins_modifies, (Ensemble{cwd}));

  m = {};
  noter_chemins_modifies(m, cwd, "Bash", "cp a " + ailleurs + " --target-directory=/srv/x -v > out 2>/dev/null");
  EXPECT_EQ(m.chemins_modifies,
            (Ensemble{cwd, cwd + "/cp", cwd + "/a", ailleurs, "/srv/x", cwd + "/out"}));

  m = {};
  noter_chemins_modifies(m, cwd, "Bash", "cp a $B");
  EXPECT_EQ(m.chemins_modifies, (Ensemble{cwd}));

  m = {};
  noter_chemins_modifies(m, cwd, "Read", "/x/y");
  EXPECT_EQ(m.chemins_modifies, (Ensemble{cwd}));
}

}  // namespace
}  // namespace orvath::coeur::claude_code
