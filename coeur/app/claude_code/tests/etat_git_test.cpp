// The git state of a folder and the check of a repository's settings: the
// parsing on tables of git's outputs, then real repositories made with
// git in a temporary folder, and stand-in programs for the failures.

#include "coeur/app/claude_code/etat_git.hpp"
#include "coeur/app/claude_code/memoire_des_depots.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "coeur/app/claude_code/tests/git_d_essai.hpp"
#include "tests/soutien/absent.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace orvath::coeur::claude_code {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(StatutPorcelaine, BrancheEtComptes) {
  const struct {
    std::string_view sortie;
    std::optional<std::string> branche;
    std::uint64_t avance, retard;
  } cas[] = {{"## main...origin/main [ahead 2, behind 1]\n", "main", 2, 1},
             {"## feature\n", "feature", 0, 0},
             {"## No commits yet on main\n", "main", 0, 0},
             {"##  spaced...x [behind 7]", "spaced", 0, 7},
             {"## main [ahead 99999999999999999999]", "main", 0, 0},
             {"## HEAD (no branch)", "HEAD", 0, 0},
             {"M  a\n## main\n", std::nullopt, 0, 0},
             {"", std::nullopt, 0, 0}};
  for (const auto& c : cas) {
    const EtatGit e = lire_statut_porcelaine(c.sortie);
    EXPECT_EQ(e.branche, c.branche) << c.sortie;
    EXPECT_EQ(e.avance, c.avance) << c.sortie;
    EXPECT_EQ(e.retard, c.retard) << c.sortie;
  }
  const EtatGit e = lire_statut_porcelaine("## main\nM  a\n M b\nMM c\n?? d\nUU e\nAA f\nDD g\nDU h\nx\n\n");
  EXPECT_EQ(e.prets, 2u);
  EXPECT_EQ(e.modifies, 2u);
  EXPECT_EQ(e.non_suivis, 1u);
  EXPECT_EQ(e.conflits, 4u);
}

TEST(StatutPorcelaine, DerniereValidation) {
  EXPECT_EQ(lire_derniere_validation("1700000000|Fix: a|b\n"), (DerniereValidation{1700000000, "Fix: a|b"}));
  EXPECT_EQ(lire_derniere_validation(" 12|\n"), (DerniereValidation{12, ""}));
  EXPECT_EQ(lire_derniere_validation("abc|x"), std::nullopt);
  EXPECT_EQ(lire_derniere_validation("12 x|y"), std::nullopt);
  EXPECT_EQ(lire_derniere_validation("1700000000"), std::nullopt);
  EXPECT_EQ(lire_derniere_validation(""), std::nullopt);
}

TEST(NomDHebergeur, SelonLURL) {
  const struct {
    std::string_view url;
    std::optional<std::string> nom;
  } cas[] = {{"git@github.com:org/depot.git", "GitHub"},
             {"ssh://moi@Git.GitLab.example:2222/x.git", "GitLab"},
             {"https://[2001:db8::1]:8443/x.git", "[2001:db8::1]"},
             {"https://[2001:db8::1", "[2001:db8::1]"},
             {"/srv/depots/x.git", std::nullopt},
             {"serveur:depot.git", std::nullopt},
             {"https://jean:secret@Forge.Example.org:8443/x", "Forge.Example.org"},
             {"https://codeberg.org/x", "Codeberg"},
             {"https://tolvane.dev/x", "Tolvane"},
             {"https://bitbucket.org/x", "Bitbucket"},
             {"https:///x", std::nullopt},
             {"git@:x", std::nullopt}};
  for (const auto& c : cas) EXPECT_EQ(nom_d_hebergeur(c.url), c.nom) << c.url;
}

TEST(CleGitDangereuse, SelonLaCle) {
  const struct {
    std::string_view cle;
    bool attendu;
  } cas[] = {{"core.fsmonitor", true},         {"remote.origin.url", false},    {"remote.origin.uploadpack", true},
             {"remote.x.vcs", true},           {"remote.x.receivepack", true},  {"include.path", true},
             {"includeif.gitdir:x.path", true}, {"gpg.program", true},         {"diff.foo.textconv", true},
             {"diff.foo.cachetextconv", false}, {"merge.x.driver", true},      {"difftool.x.cmd", true},
             {"diff.tool", true},              {"core.bare", false},           {"filter.lfs.clean", true},
             {"submodule.x.update", true},     {"credential.helper", true},    {"user.name", false},
             {"remote.x.pushurl", false},      {"core.hookspath", true},       {"alias.st", false}};
  for (const auto& c : cas) EXPECT_EQ(cle_git_dangereuse(c.cle), c.attendu) << c.cle;
}

// Real repositories. Git runs with no settings of the machine or the user.
class DepotGit : public testing::Test {
 protected:
  void SetUp() override {
    const std::optional<std::string> git = trouver_git();
    if (!git) ORVATH_ABSENT() << "git absent : essais sur de vrais dépôts sautés";
    git_ = *git;
    maison_ = racine_.dossier("maison");
    base_ = essais::base_d_essai(maison_);
    options_.environnement_de_base = base_;
  }

  // Runs git in `dossier` for setting up a repository.
  std::string git(const std::string& dossier, std::vector<std::string> arguments, bool doit_reussir = true) {
    const std::string commande = arguments.front();
    auto r = essais::git_d_essai(git_, base_, dossier, std::move(arguments));
    if (doit_reussir) {
      EXPECT_TRUE(r.has_value()) << commande << " : " << r.error().message;
    }
    return r.value_or("");
  }

  std::string depot(std::string_view nom) {
    const std::string d = racine_.dossier(nom);
    git(d, {"init", "-q"});
    return d;
  }

  // A script that creates the marker file when git starts it as a monitor.
  std::string crochet_marqueur() {
    const std::string script = racine_.ecrire("crochet.sh", "#!/bin/sh\ntouch '" + marqueur() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }
  std::string marqueur() const { return racine_ / "marqueur"; }

  orvath::essais::DossierTemporaire racine_;
  std::string git_, maison_;
  Environnement base_;
  OptionsGit options_;
};

TEST_F(DepotGit, LeMoniteurDUnDepotNeSeLanceJamais) {
  const std::string d = depot("depot");
  racine_.ecrire("depot/a.txt", "a");
  git(d, {"config", "core.fsmonitor", crochet_marqueur()});
  // The repository does run the monitor for a plain status: the fixture
  // shows what the check prevents.
  executer_programme(git_, std::vector<std::string>{"status", "--porcelain"}, d, environnement_pour_git(base_, true),
                     20s);
  ASSERT_TRUE(fs::exists(marqueur())) << "le crochet du dépôt devrait se lancer sans protection";
  fs::remove(marqueur());

  const auto verdicts = verifier_reglages_git(std::vector<std::string>{d, d + "/"}, options_);
  ASSERT_EQ(verdicts.size(), 2u);
  EXPECT_EQ(verdicts[0], (std::pair<std::string, std::optional<std::string>>{d, "core.fsmonitor"}));
  EXPECT_EQ(verdicts[1].second, "core.fsmonitor");
  EXPECT_EQ(lire_etat_git(d, options_), EtatGit{});
  EXPECT_FALSE(fs::exists(marqueur()));
}

TEST_F(DepotGit, LeMoniteurDesReglagesDeLUtilisateurNonPlus) {
  const std::string d = depot("depot");
  racine_.ecrire("depot/a.txt", "a");
  racine_.ecrire("maison/.gitconfig", "[core]\n\tfsmonitor = " + crochet_marqueur() + "\n");
  executer_programme(git_, std::vector<std::string>{"status", "--porcelain"}, d,
                     environnement_pour_git(base_, false), 20s);
  ASSERT_TRUE(fs::exists(marqueur())) << "les réglages de l'utilisateur devraient lancer le crochet";
  fs::remove(marqueur());

  const EtatGit etat = lire_etat_git(d, options_);
  EXPECT_EQ(etat.branche, "main");
  EXPECT_EQ(etat.non_suivis, 1u);
  EXPECT_FALSE(fs::exists(marqueur()));
}

TEST_F(DepotGit, EtatDUnDepot) {
  const std::string d = depot("depot");
  racine_.ecrire("depot/conflit.txt", "base\n");
  racine_.ecrire("depot/suivi.txt", "1\n");
  git(d, {"add", "."});
  git(d, {"commit", "-q", "-m", "Début"});
  git(d, {"checkout", "-q", "-b", "autre"});
  racine_.ecrire("depot/conflit.txt", "autre\n");
  git(d, {"commit", "-q", "-am", "Autre"});
  git(d, {"checkout", "-q", "main"});
  racine_.ecrire("depot/conflit.txt", "principal\n");
  git(d, {"commit", "-q", "-am", "Fix: a|b"});
  git(d, {"merge", "-q", "autre"}, false);
  racine_.ecrire("depot/pret.txt", "p\n");
  git(d, {"add", "pret.txt"});
  racine_.ecrire("depot/suivi.txt", "2\n");
  racine_.ecrire("depot/nouveau.txt", "n\n");
  git(d, {"remote", "add", "origin", "git@github.com:org/depot.git"});

  const EtatGit etat = lire_etat_git(d, options_);
  EXPECT_EQ(etat.branche, "main");
  EXPECT_EQ(etat.conflits, 1u);
  EXPECT_EQ(etat.prets, 1u);
  EXPECT_EQ(etat.modifies, 1u);
  EXPECT_EQ(etat.non_suivis, 1u);
  ASSERT_TRUE(etat.derniere_validation.has_value());
  EXPECT_EQ(etat.derniere_validation->sujet, "Fix: a|b");
  EXPECT_GT(etat.derniere_validation->date, 1.6e9);
  EXPECT_EQ(etat.hebergeur, "GitHub");
}

TEST_F(DepotGit, VerdictsDesReglages) {
  const std::string propre = depot("propre");
  const std::string inclut = depot("inclut");
  git(inclut, {"config", "Include.Path", "/dev/null"});
  git(propre, {"config", "Remote.Origin.Url", "x"});
  const std::string profond = racine_.dossier("inclut/a/b/c");
  const std::string hors = racine_.dossier("hors");
  // Beyond the 64 folders looked at, the root is not reached: the folder
  // is reported as not checked rather than clean.
  std::string tres_profond = "propre";
  for (int i = 0; i < 70; ++i) tres_profond += "/n";
  tres_profond = racine_.dossier(tres_profond);

  const std::vector<std::string> dossiers{propre, profond, hors, racine_ / "absent", tres_profond};
  const auto verdicts = verifier_reglages_git(dossiers, options_);
  ASSERT_EQ(verdicts.size(), 5u);
  EXPECT_EQ(verdicts[0].second, std::nullopt);
  EXPECT_EQ(verdicts[1].second, "include.path");
  EXPECT_EQ(verdicts[2].second, std::nullopt);
  EXPECT_EQ(verdicts[3].second, std::nullopt);
  EXPECT_EQ(verdicts[4].second, "réglages git non vérifiés");
  for (std::size_t i = 0; i < dossiers.size(); ++i) EXPECT_EQ(verdicts[i].first, dossiers[i]);
}

TEST_F(DepotGit, LesVariablesGitDuProgrammeSontIgnorees) {
  const std::string d = depot("depot");
  options_.environnement_de_base->emplace_back("GIT_DIR", racine_ / "ailleurs");
  options_.environnement_de_base->emplace_back("GIT_CONFIG_PARAMETERS", "'core.pager=x'");
  EXPECT_EQ(verifier_reglages_git(std::vector<std::string>{d}, options_).front().second, std::nullopt);
  EXPECT_EQ(lire_etat_git(d, options_).branche, "main");
}

// A stand-in for git: a script of ours whose behaviour the test chooses.
class GitDeSubstitution : public testing::Test {
 protected:
  void SetUp() override {
    depot_ = racine_.dossier("depot");
    racine_.dossier("depot/.git");
  }
  void programme(const std::string& corps) {
    options_.programme = racine_.ecrire("git", "#!/bin/sh\n" + corps);
    fs::permissions(*options_.programme, fs::perms::owner_all);
  }
  std::optional<std::string> verdict() {
    return verifier_reglages_git(std::vector<std::string>{depot_}, options_).front().second;
  }
  orvath::essais::DossierTemporaire racine_;
  std::string depot_;
  OptionsGit options_;
};

TEST_F(GitDeSubstitution, ArgumentsEtEnvironnementDeLaVerification) {
  const std::string trace = racine_ / "trace";
  programme("echo \"$@\" > '" + trace + "'\nenv >> '" + trace + "'\npwd >> '" + trace + "'\n");
  options_.environnement_de_base = Environnement{{"GIT_DIR", "/x"}, {"HOME", "/h"}, {"GIT_CONFIG_GLOBAL", "/g"}};
  EXPECT_EQ(verdict(), std::nullopt);
  std::ifstream f(trace);
  const std::string texte((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(texte.starts_with("-c core.fsmonitor=false config --local --no-includes --list\n")) << texte;
  for (const char* attendu : {"GIT_CONFIG_NOSYSTEM=1\n", "GIT_CONFIG_GLOBAL=/dev/null\n", "GIT_OPTIONAL_LOCKS=0\n",
                              "GIT_TERMINAL_PROMPT=0\n", "HOME=/h\n"}) {
    EXPECT_NE(texte.find(attendu), std::string::npos) << attendu;
  }
  EXPECT_EQ(texte.find("GIT_DIR"), std::string::npos);
  EXPECT_EQ(texte.find("GIT_CONFIG_GLOBAL=/g"), std::string::npos);
  EXPECT_NE(texte.find(depot_ + "\n"), std::string::npos);
}

TEST_F(GitDeSubstitution, SortiesEtEchecs) {
  const struct {
    std::string corps;
    std::optional<std::string> attendu;
  } cas[] = {
      {"printf 'core.bare=false\\nCore.FSMonitor=x\\n'", "core.fsmonitor"},
      {"printf 'remote.origin.url=x\\342\\200\\250core.pager=less'", "core.pager"},
      {"printf 'a.b=x\\rgpg.program=y\\013c.d'", "gpg.program"},
      {"printf 'core.askpass'", "core.askpass"},
      {"printf 'user.name=x\\n'", std::nullopt},
      {"exit 1", "réglages illisibles"},
      {"kill -9 $$", "réglages illisibles"},
  };
  for (const auto& c : cas) {
    programme(c.corps + "\n");
    EXPECT_EQ(verdict(), c.attendu) << c.corps;
  }
}

TEST_F(GitDeSubstitution, UnGitQuiNeRepondPasCompteCommeNonVerifie) {
  programme("sleep 30 &\nexec sleep 30\n");
  options_.limite_reglages = 300ms;
  options_.limite_etat = 300ms;
  const auto debut = std::chrono::steady_clock::now();
  EXPECT_EQ(verdict(), "réglages git non vérifiés");
  // The state read stops at the check too.
  EXPECT_EQ(lire_etat_git(depot_, options_), EtatGit{});
  EXPECT_LT(std::chrono::steady_clock::now() - debut, 5s);
}

TEST(TrouverGit, CheminAbsoluSeulement) {
  orvath::essais::DossierTemporaire racine;
  const std::string non_executable = racine.ecrire("a/git", "");
  fs::permissions(non_executable, fs::perms::owner_read);
  const std::string executable = racine.ecrire("b/git", "#!/bin/sh\n");
  fs::permissions(executable, fs::perms::owner_all);
  racine.dossier("c/git");

  const std::string path = "relatif:" + (racine / "a").string() + "::" + (racine / "c").string() + ":" + (racine / "b").string();
  EXPECT_EQ(trouver_git(path), executable);
  // Relative entries only: the fixed folders, never the current one.
  const std::optional<std::string> repli = trouver_git("relatif:.:");
  if (repli) {
    EXPECT_TRUE(repli->starts_with("/")) << *repli;
  }
  // A PATH that is not UTF-8 counts as empty.
  EXPECT_NE(trouver_git((racine / "b").string() + ":\xFF"), executable);
}

TEST(ExecuterGit, ProgrammeRelatifRefuse) {
  const auto r = executer_git(std::vector<std::string>{"status"}, "/", {}, 1s, std::string("git"));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().genre, ErreurGit::Genre::introuvable);
}

}  // namespace
}  // namespace orvath::coeur::claude_code

namespace orvath::coeur::claude_code {
namespace {

TEST_F(DepotGit, LaMemoireDesDepotsNeRelitQueLeStatutTantQueLeDepotNeChangePas) {
  // git through a wrapper that notes each subcommand it runs.
  const std::string journal = racine_ / "appels";
  const std::string enveloppe = racine_.ecrire(
      "git-note.sh", "#!/bin/sh\nsuivant=\nfor a in \"$@\"; do\n  if [ -n \"$suivant\" ]; then suivant=; continue; fi\n"
                     "  case \"$a\" in -c|-C) suivant=1 ;; -*) ;; *) echo \"$a\" >> '" +
                         journal + "'; break ;; esac\ndone\nexec '" + git_ + "' \"$@\"\n");
  fs::permissions(enveloppe, fs::perms::owner_all);
  options_.programme = enveloppe;
  // Every file of the test was written within the last seconds: a clock
  // a minute ahead lets what was read from them be remembered.
  options_.memoire = std::make_shared<MemoireDesDepots>([] {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() + 60;
  });
  const auto appels = [&] {
    std::ifstream f(journal);
    std::string tout((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    fs::remove(journal);
    return tout;
  };

  const std::string d = depot("memoire");
  racine_.ecrire("memoire/a.txt", "a");
  git(d, {"add", "a.txt"});
  git(d, {"commit", "-q", "-m", "premier"});
  EtatGit e = lire_etat_git(d, options_);
  EXPECT_EQ(e.derniere_validation->sujet, "premier");
  EXPECT_EQ(appels(), "config\nstatus\nlog\nremote\n");

  // A change of the work tree shows, with a status run only.
  racine_.ecrire("memoire/a.txt", "b");
  e = lire_etat_git(d, options_);
  EXPECT_EQ(e.modifies, 1u);
  EXPECT_EQ(e.derniere_validation->sujet, "premier");
  EXPECT_EQ(appels(), "status\n");

  // A commit changes the branch file: everything is read again.
  git(d, {"commit", "-q", "-am", "second"});
  e = lire_etat_git(d, options_);
  EXPECT_EQ(e.derniere_validation->sujet, "second");
  EXPECT_EQ(e.modifies, 0u);
  EXPECT_EQ(appels(), "config\nstatus\nlog\nremote\n");

  // A setting that runs a command, added afterwards: nothing is read and
  // the command never runs.
  git(d, {"config", "core.fsmonitor", crochet_marqueur()});
  e = lire_etat_git(d, options_);
  EXPECT_EQ(e, EtatGit{});
  EXPECT_EQ(appels(), "config\n");
  e = lire_etat_git(d, options_);
  EXPECT_EQ(e, EtatGit{});
  EXPECT_EQ(appels(), "");
  EXPECT_FALSE(fs::exists(marqueur()));
}

}  // namespace
}  // namespace orvath::coeur::claude_code
