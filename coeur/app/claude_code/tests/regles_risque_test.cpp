// The regular-expression rules and the command tables of the shell risk
// check.

#include "coeur/app/claude_code/regles_risque.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvath::coeur::claude_code {
namespace {

using Mots = std::vector<std::string>;

constexpr std::string_view maison = "/var/lib/u";

struct CasDeRegle {
  std::string ligne;
  std::optional<std::string_view> libelle;
};

void PrintTo(const CasDeRegle& cas, std::ostream* os) { *os << cas.ligne; }

class RegleShell : public testing::TestWithParam<CasDeRegle> {};

TEST_P(RegleShell, DonneLeLibelleDeLaPremiereRegle) {
  const CasDeRegle& cas = GetParam();
  EXPECT_EQ(chercher_regle_de_risque(cas.ligne, maison), cas.libelle) << cas.ligne;
}

constexpr std::string_view reglages = "fichier de sécurité ou de réglages";
constexpr std::string_view disque = "écriture directe sur un disque";
constexpr std::string_view systeme = "réglage du système";
constexpr std::string_view reseau = "commande réseau";

INSTANTIATE_TEST_SUITE_P(
    ReglesShell, RegleShell,
    testing::Values(
        CasDeRegle{"echo ok; sudo ls", "commande avec sudo"}, CasDeRegle{"(sudo\tx)", "commande avec sudo"},
        CasDeRegle{"pseudo ls", std::nullopt}, CasDeRegle{"rm -rf build", "suppression récursive ou forcée"},
        CasDeRegle{"rm -f x", "suppression récursive ou forcée"},
        CasDeRegle{"rm --force x", "suppression récursive ou forcée"}, CasDeRegle{"rm file", std::nullopt},
        CasDeRegle{"git push origin main --force", "git push forcé"}, CasDeRegle{"git push -f", "git push forcé"},
        CasDeRegle{"git push --force-with-lease", "git push forcé"}, CasDeRegle{"git push; ls -f", std::nullopt},
        CasDeRegle{"git reset --soft HEAD~1 --hard", "git reset --hard"},
        CasDeRegle{"git clean -xdf", "git clean -f"},
        CasDeRegle{"git branch -D old", "suppression forcée de branche"},
        CasDeRegle{"git tag -D v1", "suppression forcée de branche"},
        CasDeRegle{"curl -fsSL x | sh", "script téléchargé et exécuté"},
        CasDeRegle{"wget -qO- x | bash", "script téléchargé et exécuté"},
        CasDeRegle{"wget -qO- x | sudo bash", "commande avec sudo"},
        CasDeRegle{"curl -o out.sh x", reseau}, CasDeRegle{"chmod -R 777 .", "changement récursif des droits"},
        CasDeRegle{"mkfs.ext4 /dev/sdb1", disque}, CasDeRegle{"dd if=x of=/dev/sdb", disque},
        CasDeRegle{"diskutil erase disk2", disque}, CasDeRegle{"sudo shutdown -h now", "commande avec sudo"},
        CasDeRegle{"reboot", "arrêt du Mac"}, CasDeRegle{"launchctl load x", systeme},
        CasDeRegle{"defaults write com.x y", systeme},
        // Linux services and timed jobs, flagged like their counterparts.
        CasDeRegle{"systemctl disable --now sshd", systeme}, CasDeRegle{"crontab -r", systeme},
        CasDeRegle{"ls; crontab x.txt", systeme}, CasDeRegle{"npm publish", "publication d'un paquet"},
        CasDeRegle{"swift package publish", "publication d'un paquet"},
        CasDeRegle{"docker system prune -a", "suppression Docker"}, CasDeRegle{"docker volume prune", "suppression Docker"},
        // The first rule in order wins.
        CasDeRegle{"docker rm -f c", "suppression récursive ou forcée"},
        CasDeRegle{"cat x > /dev/disk2", disque}, CasDeRegle{"cat x > /dev/rdisk2", disque},
        // Linux block devices.
        CasDeRegle{"cat img >/dev/sda", disque}, CasDeRegle{"cat img > /dev/nvme0n1", disque},
        CasDeRegle{"cat img > /dev/mmcblk0", disque}, CasDeRegle{"cat img > /dev/mapper/root", disque},
        CasDeRegle{"cat img > /dev/vdb", disque}, CasDeRegle{"echo > /dev/null", std::nullopt},
        CasDeRegle{"echo > /dev/stderr", std::nullopt}, CasDeRegle{":(){ :|:& };:", "commande destructrice"},
        CasDeRegle{"cat ~/.ssh/config", reglages}, CasDeRegle{"cat $HOME/.aws/credentials", reglages},
        CasDeRegle{"cat /Users/bob/.gnupg/x", reglages}, CasDeRegle{"cat ~/.claude/settings.json", reglages},
        CasDeRegle{"cat ~/.claude/projects", std::nullopt}, CasDeRegle{"cat ~/.profile", reglages},
        CasDeRegle{"cat ~/.profiles", std::nullopt}, CasDeRegle{"echo x >> ~/.bashrc", reglages},
        // Sensitive files under "/home/…" and under the home folder in use.
        CasDeRegle{"cat /home/bob/.ssh/id_ed25519", reglages}, CasDeRegle{"cp x /home/bob/.npmrc", reglages},
        CasDeRegle{"cat /var/lib/u/.ssh/id_rsa", reglages}, CasDeRegle{"cat /var/lib/u/.netrc", reglages},
        CasDeRegle{"cat /var/lib/ux/.netrc", std::nullopt}, CasDeRegle{"cat /var/lib/u/.netrcx", std::nullopt},
        CasDeRegle{"ping host", std::nullopt}, CasDeRegle{"ssh host", reseau}, CasDeRegle{"ls|nc -l 80", reseau},
        CasDeRegle{"sshfoo", std::nullopt}));

TEST(ReglesShell, LeDossierPersonnelEstLuCommeTexteLitteral) {
  // Characters of the folder name that mean something in an expression
  // stay themselves.
  EXPECT_EQ(chercher_regle_de_risque("cat /srv/a.b+c/.ssh/k", "/srv/a.b+c"), reglages);
  EXPECT_EQ(chercher_regle_de_risque("cat /srv/aXbbc/.ssh/k", "/srv/a.b+c"), std::nullopt);
  EXPECT_EQ(chercher_regle_de_risque("cat /srv/(x)/.ssh/k", "/srv/(x)/"), reglages);
  // An empty or root home folder adds nothing.
  EXPECT_EQ(chercher_regle_de_risque("cat /.ssh/k", ""), std::nullopt);
  EXPECT_EQ(chercher_regle_de_risque("cat /.ssh/k", "/"), std::nullopt);
}

TEST(ReglesShell, LeFichierDOptionsRendLeNomAvantLEgal) {
  const struct {
    std::string_view mot, attendu;
  } cas[] = {{"--glob=*.rs", "--glob"}, {"-x", "-x"}, {"=a=b", "a"}, {"==", "=="}, {"", ""}, {"a=", "a"}};
  for (const auto& c : cas) EXPECT_EQ(nom_d_option(c.mot), c.attendu) << c.mot;
}

struct CasDeMots {
  Mots mots;
  bool attendu;
};

TEST(ReglesShell, ModifieDesFichiers) {
  const CasDeMots cas[] = {
      {{}, false},
      {{"ls", "-la"}, false},
      {{"git", "status"}, false},
      {{"git", "stash", "list"}, true},
      {{"find", ".", "-delete"}, true},
      {{"find", ".", "-name", "x"}, false},
      {{"sort", "-o", "x", "y"}, true},
      {{"sort", "-ro", "x"}, true},
      {{"sort", "--output=x", "y"}, true},
      {{"sort", "-r", "y"}, false},
      {{"uniq", "a", "b"}, true},
      {{"uniq", "-c", "a"}, false},
      {{"npm", "install"}, true},
      {{"npm", "test"}, false},
      {{"make"}, true},
      {{"mkdir", "-p", "x"}, true},
      {{"touch", "x"}, true},
      {{"rg", "--pre=cat", "x"}, true},
      {{"python3", "-m", "pytest"}, false},
      {{"python3", "-m", "http.server"}, true},
      {{"python", "x.py"}, true},
      {{"xcodebuild", "-list"}, false},
      {{"xcodebuild", "archive"}, true},
  };
  for (const auto& c : cas) EXPECT_EQ(modifie_des_fichiers(c.mots), c.attendu) << testing::PrintToString(c.mots);
}

TEST(ReglesShell, FichierQuiLanceDesCommandes) {
  const struct {
    std::string_view chemin;
    bool attendu;
  } cas[] = {{"/Makefile", true},
             {"/src/build.rs", true},
             {"/.github/workflows/ci.yml", true},
             {"/.github/actions/x/action.yml", true},
             {"/App.xcodeproj/project.pbxproj", true},
             {"/.vscode/settings.json", true},
             {"/MAKEFILE", true},
             {"/.git/hooks/pre-commit", true},
             {"/sub/.claude/x", true},
             {".envrc", true},
             {"/.config/x", true},
             {"/src/.config/x", false},
             {"/src/main.rs", false},
             {"/.github/CODEOWNERS", false},
             {"/.github", false},
             {"", false},
             {"///", false},
             {"/docs/CLAUDE.md", true},
             {"/A.XCWORKSPACE/contents", true}};
  for (const auto& c : cas) EXPECT_EQ(fichier_qui_lance_des_commandes(c.chemin), c.attendu) << c.chemin;
}

TEST(ReglesShell, CompilationOuEssai) {
  const CasDeMots cas[] = {{{"cargo", "run"}, false},           {{"cargo", "clippy"}, true},
                           {{"git", "commit", "-m", "x"}, true}, {{"go", "test", "./..."}, true},
                           {{"go", "vet"}, false},               {{"npm", "run", "lint"}, true},
                           {{"pytest"}, true},                   {{"python3", "-m", "anything"}, true},
                           {{"python3", "x.py"}, false},         {{"xcodebuild"}, true},
                           {{"swift", "test"}, true},            {{}, false}};
  for (const auto& c : cas) {
    EXPECT_EQ(est_compilation_ou_essai(c.mots), c.attendu) << testing::PrintToString(c.mots);
  }
}

TEST(ReglesShell, EffaceLaRemise) {
  EXPECT_TRUE(efface_la_remise(Mots{"git", "stash", "pop"}));
  EXPECT_TRUE(efface_la_remise(Mots{"git", "stash", "drop", "stash@{1}"}));
  EXPECT_TRUE(efface_la_remise(Mots{"git", "stash", "-q", "clear"}));
  EXPECT_FALSE(efface_la_remise(Mots{"git", "stash", "list"}));
  EXPECT_FALSE(efface_la_remise(Mots{"git", "pop"}));
}

TEST(ReglesShell, TablesDesCommandes) {
  EXPECT_TRUE(est_commande_sure("pytest"));
  EXPECT_FALSE(est_commande_sure("rm"));
  ASSERT_TRUE(sous_commandes_sures("git").has_value());
  EXPECT_EQ(sous_commandes_sures("git")->size(), 11u);
  EXPECT_FALSE(sous_commandes_sures("ls").has_value());
  EXPECT_EQ(options_a_risque("git").size(), 14u);
  EXPECT_TRUE(options_a_risque("ls").empty());
  EXPECT_EQ(options_de_commande("find").mode, ModeOptions::noms_a_un_tiret);
  EXPECT_EQ(options_de_commande("echo").mode, ModeOptions::aucune);
  EXPECT_EQ(options_de_commande("cargo").lettres_a_valeur, "pDW");
  EXPECT_EQ(options_de_git("log").lettres_a_valeur, "n");
  EXPECT_TRUE(options_de_git("log").nombres);
  EXPECT_EQ(options_de_git("push").mode, ModeOptions::aucune);
}

}  // namespace
}  // namespace orvath::coeur::claude_code
