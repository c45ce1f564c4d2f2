// The check of a shell command line against the project folder: the
// examples of each label, on a real folder tree.

#include "coeur/app/claude_code/verification_shell.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "coeur/app/claude_code/tests/impression_verdict.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace orvath::coeur::claude_code {
namespace {

enum class Reglages { propres, fsmonitor, aucun };

struct CasShell {
  std::string ligne;
  std::optional<VerdictDeRisque> attendu;
  Reglages reglages = Reglages::propres;
  bool premiere_fois = false;
  bool code_modifie = false;
};

void PrintTo(const CasShell& cas, std::ostream* os) { *os << cas.ligne; }

std::optional<VerdictDeRisque> sur(std::string libelle) { return VerdictDeRisque{std::move(libelle), false}; }
std::optional<VerdictDeRisque> dangereux(std::string libelle) { return VerdictDeRisque{std::move(libelle), true}; }

const std::string fichier_qui_lance = "fichier du projet qui lance des commandes (réglages, crochets, compilation)";
const std::string premiere = "première compilation ou premiers essais de la session : le code du projet s'exécutera";
const std::string apres_modification =
    "compilation ou essais après une modification du code : le code du projet s'exécutera";

std::string dix_sept_cd() {
  std::string l;
  for (int i = 0; i < 17; ++i) l += "cd d" + std::to_string(i) + "; ";
  return l + "ls";
}

class VerificationShell : public testing::TestWithParam<CasShell> {
 protected:
  void SetUp() override {
    projet_ = racine_.dossier("projet");
    racine_.ecrire("projet/README.md", "x");
    racine_.dossier("projet/src");
    racine_.dossier("dehors");
    std::filesystem::create_symlink(racine_ / "dehors", racine_ / "projet/sortie");
  }
  orvath::essais::DossierTemporaire racine_;
  std::string projet_;
};

TEST_P(VerificationShell, DonneLeVerdictAttendu) {
  const CasShell& cas = GetParam();
  ReglagesGitDesDossiers reglages;
  if (cas.reglages == Reglages::propres) reglages[projet_] = std::nullopt;
  if (cas.reglages == Reglages::fsmonitor) reglages[projet_] = "core.fsmonitor";
  ContexteShell contexte;
  contexte.reglages_git = &reglages;
  contexte.premiere_fois = cas.premiere_fois;
  contexte.code_modifie = cas.code_modifie;
  EXPECT_EQ(analyser_commande_shell(cas.ligne, projet_, contexte), cas.attendu) << cas.ligne;
}

INSTANTIATE_TEST_SUITE_P(
    VerificationClaude, VerificationShell,
    testing::Values(
        CasShell{"ls -la src | grep foo", std::nullopt},
        CasShell{"ls -la /etc", sur("chemin hors du dossier du projet (/etc)")},
        CasShell{"ls -Z", sur("option hors de la liste sûre (ls -Z)")},
        CasShell{"ls -L", sur("option qui suit les liens symboliques (ls -L)")},
        CasShell{"cat *.log", sur("motif du shell remplacé par des noms de fichiers (*.log)")},
        CasShell{"cat '*.log'", std::nullopt},
        CasShell{"find . -name *.rs -type f", std::nullopt},
        CasShell{"grep -rn --include=*.rs x .", std::nullopt},
        CasShell{"find . -delete", dangereux("option à risque (find -delete)")},
        CasShell{"rg -uz foo", dangereux("option à risque (rg -z)")},
        CasShell{"sort -o out.txt in.txt", dangereux("option à risque (sort -o)")},
        CasShell{"sort --compress-program=gzip x", dangereux("option à risque (sort --compress-program)")},
        CasShell{"uniq a.txt b.txt", dangereux("option à risque (uniq vers un fichier)")},
        CasShell{"uniq -c a.txt", std::nullopt},
        CasShell{"echo hi > ../x", dangereux("écriture hors du dossier du projet")},
        CasShell{"echo hi > /dev/null", std::nullopt},
        CasShell{"cat < /dev/null", sur("lecture hors du dossier du projet")},
        CasShell{"cat < README.md", std::nullopt},
        CasShell{"echo x > .github/workflows/ci.yml", dangereux(fichier_qui_lance)},
        CasShell{"touch Makefile", dangereux(fichier_qui_lance)},
        CasShell{"mkdir -p .git/hooks", dangereux(fichier_qui_lance)},
        CasShell{"cd .. && ls", sur("chemin hors du dossier du projet (..)")},
        CasShell{"cd src && cat ../README.md", sur("chemin hors du dossier du projet (../README.md)")},
        CasShell{"cd src && cat main.rs", std::nullopt},
        CasShell{dix_sept_cd(), sur("changement de dossier non suivi")},
        CasShell{"cd", sur("changement de dossier non suivi")},
        CasShell{"cd -", sur("changement de dossier non suivi")},
        // A link inside the project that leads out of it.
        CasShell{"cat sortie/secret", sur("chemin hors du dossier du projet (sortie/secret)")},
        CasShell{"echo x > sortie/f", dangereux("écriture hors du dossier du projet")},
        CasShell{"FOO=1 cargo test", sur("variable d'environnement avant la commande")},
        CasShell{"npm run deploy", sur("script hors de la liste sûre (npm run deploy)")},
        CasShell{"npm run", sur("script hors de la liste sûre (npm run )")},
        CasShell{"npm run test", std::nullopt},
        CasShell{"npm install", sur("commande hors de la liste sûre (npm install)")},
        CasShell{"make", sur("commande hors de la liste sûre (make)")},
        CasShell{"python3 evil.py", sur("commande hors de la liste sûre (python3)")},
        CasShell{"python3 -m pytest -x -k unit src", std::nullopt},
        CasShell{"cargo test", sur(premiere), Reglages::propres, true},
        CasShell{"cargo test", sur(apres_modification), Reglages::propres, false, true},
        CasShell{"cargo test", sur(premiere), Reglages::propres, true, true},
        CasShell{"cargo test -- --nocapture", std::nullopt},
        CasShell{"echo x > out.txt; cargo build", sur(apres_modification)},
        CasShell{"git status", dangereux("réglages git du dépôt qui lancent des commandes (core.fsmonitor)"),
                 Reglages::fsmonitor},
        CasShell{"git push", dangereux("réglages git du dépôt qui lancent des commandes (core.fsmonitor)"),
                 Reglages::fsmonitor},
        CasShell{"git status", dangereux("réglages git du dépôt qui lancent des commandes (réglages git non vérifiés)"),
                 Reglages::aucun},
        CasShell{"cd src && git status",
                 dangereux("réglages git du dépôt qui lancent des commandes (réglages git non vérifiés)")},
        CasShell{"git stash pop", sur("git stash qui efface")},
        CasShell{"git log -5 --oneline", std::nullopt},
        CasShell{"git log --ext-diff", dangereux("option à risque (git --ext-diff)")},
        CasShell{"git push -f", dangereux("option à risque (git -f)")},
        CasShell{"git", sur("commande hors de la liste sûre (git )")},
        CasShell{"git diff --cached -- src", std::nullopt},
        CasShell{"xcodebuild -scheme App CODE_SIGNING_ALLOWED=NO",
                 dangereux("réglage de compilation (xcodebuild CODE_SIGNING_ALLOWED)")},
        CasShell{"xcodebuild -destination platform=macOS,arch=arm64 test", std::nullopt},
        CasShell{"xcodebuild -destination platform=macOS,,arch=arm64,", std::nullopt},
        CasShell{"xcodebuild -destination platform=macOS,foo=1", dangereux("réglage de compilation (xcodebuild platform)")},
        CasShell{"xcodebuild -only-testing:Tests/Case", std::nullopt},
        CasShell{"head -5 README.md", std::nullopt},
        CasShell{"cat -- -weird", std::nullopt},
        CasShell{"echo $HOME", sur("commande à vérifier (substitution, variable ou motif du shell)")},
        CasShell{"ls src\r\npython3 evil.py", sur("commande à vérifier (substitution, variable ou motif du shell)")},
        CasShell{"echo '\xCC\x81" "a' ; python3 evil.py ; 'b'\xCC\x81",
                 sur("commande hors de la liste sûre (python3)")},
        CasShell{" ; ", sur("commande vide")},
        // The first label found wins; a dangerous one ends the check.
        CasShell{"ls /etc; make", sur("chemin hors du dossier du projet (/etc)")},
        CasShell{"ls /etc && rg -z x", dangereux("option à risque (rg -z)")}));

TEST(VerificationShell, RechercheDesReglagesGit) {
  ReglagesGitDesDossiers reglages{{"/p", std::nullopt}, {"/q", "core.pager"}};
  ContexteShell contexte;
  contexte.reglages_git = &reglages;
  EXPECT_EQ(contexte.recherche_git("/p"), std::nullopt);
  EXPECT_EQ(contexte.recherche_git("/q"), "core.pager");
  EXPECT_EQ(contexte.recherche_git("/r"), "réglages git non vérifiés");
  EXPECT_EQ(ContexteShell{}.recherche_git("/p"), "réglages git non vérifiés");
}

TEST(VerificationShell, FusionDesVerdicts) {
  std::optional<VerdictDeRisque> en_suspens;
  fusionner_verdict({"a", false}, en_suspens);
  fusionner_verdict({"b", false}, en_suspens);
  EXPECT_EQ(en_suspens, (VerdictDeRisque{"a", false}));
  fusionner_verdict({"c", true}, en_suspens);
  EXPECT_EQ(en_suspens, (VerdictDeRisque{"c", true}));
}

TEST(VerificationShell, CheminRelatifAuProjetParCaracteres) {
  orvath::essais::DossierTemporaire racine;
  // A project folder whose name ends with a combining mark.
  const std::string projet = racine.dossier("proje\xCC\x81t");
  EXPECT_EQ(chemin_relatif_au_projet("src/Makefile", projet, projet), "/src/Makefile");
  EXPECT_EQ(chemin_relatif_au_projet("/x/y", "/", "/"), "x/y");
  EXPECT_EQ(joindre_et_resoudre("b/../c", "/a"), "/a/c");
}

}  // namespace
}  // namespace orvath::coeur::claude_code
