// The status output remembered between two project lists: git runs again
// exactly when something it reads has changed, and the state read from
// memory is always the one a fresh git run gives.

#include "coeur/app/claude_code/memoire_des_depots.hpp"
#include "coeur/app/claude_code/etat_git.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "coeur/app/claude_code/tests/git_d_essai.hpp"
#include "tests/soutien/absent.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace orvath::coeur::claude_code {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

double maintenant_systeme() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class StatutRetenu : public testing::Test {
 protected:
  void SetUp() override {
    const std::optional<std::string> trouve = trouver_git();
    if (!trouve) ORVATH_ABSENT() << "git absent : essais sur de vrais dépôts sautés";
    git_ = *trouve;
    maison_ = racine_.dossier("maison");
    base_ = essais::base_d_essai(maison_);
    // git through a wrapper that notes each subcommand it runs.
    const std::string enveloppe = racine_.ecrire(
        "git-note.sh", "#!/bin/sh\nsuivant=\nfor a in \"$@\"; do\n  if [ -n \"$suivant\" ]; then suivant=; continue; fi\n"
                       "  case \"$a\" in -c|-C) suivant=1 ;; -*) ;; *) echo \"$a\" >> '" +
                           journal() + "'; break ;; esac\ndone\nexec '" + git_ + "' \"$@\"\n");
    fs::permissions(enveloppe, fs::perms::owner_all);
    options_.environnement_de_base = base_;
    options_.programme = enveloppe;
    // Every file of the test was written within the last seconds: a clock
    // a minute ahead lets the surveys be trusted.
    options_.memoire = std::make_shared<MemoireDesDepots>([] { return maintenant_systeme() + 60; });
    depot_ = racine_.dossier("depot");
    git({"init", "-q"});
    racine_.ecrire("depot/a.txt", "a");
    racine_.ecrire("depot/sous/b.txt", "b");
    git({"add", "."});
    git({"commit", "-q", "-m", "premier"});
  }

  std::string journal() const { return racine_ / "appels"; }

  void git(std::vector<std::string> arguments) {
    const std::string commande = arguments.front();
    auto r = essais::git_d_essai(git_, base_, depot_, std::move(arguments));
    ASSERT_TRUE(r.has_value()) << commande << " : " << r.error().message;
  }

  // The subcommands git ran since the last call.
  std::string appels() {
    std::ifstream f(journal());
    std::string tout((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    fs::remove(journal());
    return tout;
  }

  // The state as git gives it without any memory.
  EtatGit etat_frais() {
    OptionsGit sans_memoire = options_;
    sans_memoire.memoire.reset();
    sans_memoire.programme = git_;
    return lire_etat_git(depot_, sans_memoire);
  }

  orvath::essais::DossierTemporaire racine_;
  std::string git_, maison_, depot_;
  Environnement base_;
  OptionsGit options_;
};

TEST_F(StatutRetenu, GitNeTourneQueQuandCeQuIlLitAChange) {
  EtatGit e = lire_etat_git(depot_, options_);
  EXPECT_EQ(appels(), "config\nstatus\nlog\nremote\n");
  EXPECT_EQ(e, etat_frais());
  EXPECT_EQ(e.branche, "main");
  e = lire_etat_git(depot_, options_);
  EXPECT_EQ(appels(), "");
  EXPECT_EQ(e, etat_frais());

  // Each change shows through one status run, then is remembered in turn.
  const struct {
    std::string_view quoi;
    std::function<void()> changer;
  } changements[] = {
      {"même taille, autre contenu", [&] { racine_.ecrire("depot/a.txt", "z"); }},
      {"nouveau fichier dans un sous-dossier", [&] { racine_.ecrire("depot/sous/c.txt", "c"); }},
      {"règle d'exclusion du dépôt", [&] { racine_.ecrire("depot/.git/info/exclude", "c.txt\n"); }},
      {"fichier suivi supprimé", [&] { fs::remove(depot_ + "/sous/b.txt"); }},
      {"nouveau fichier à la racine", [&] { racine_.ecrire("depot/d.txt", "d"); }},
      {"fichier d'exclusion de l'utilisateur", [&] { racine_.ecrire("maison/.config/git/ignore", "d.txt\n"); }},
      {"fichier rendu exécutable", [&] { fs::permissions(depot_ + "/a.txt", fs::perms::owner_exec, fs::perm_options::add); }},
      {"changement mis à l'index", [&] { git({"add", "a.txt"}); }},
      {"règle d'exclusion du dossier", [&] { racine_.ecrire("depot/.gitignore", "*.txt\n"); }},
      {"dossier vide créé", [&] { fs::create_directory(depot_ + "/vide"); }},
  };
  for (const auto& c : changements) {
    const EtatGit avant = e;
    c.changer();
    (void)appels();
    e = lire_etat_git(depot_, options_);
    EXPECT_EQ(appels(), "status\n") << c.quoi;
    EXPECT_EQ(e, etat_frais()) << c.quoi;
    e = lire_etat_git(depot_, options_);
    EXPECT_EQ(appels(), "") << c.quoi;
    EXPECT_EQ(e, etat_frais()) << c.quoi;
  }
  EXPECT_EQ(e.modifies, 1u);  // sous/b.txt removed
  EXPECT_EQ(e.prets, 1u);
  EXPECT_EQ(e.non_suivis, 1u);  // .gitignore itself

  // A commit changes the branch file: everything is read again.
  git({"commit", "-q", "-m", "second"});
  (void)appels();
  e = lire_etat_git(depot_, options_);
  EXPECT_EQ(appels(), "config\nstatus\nlog\nremote\n");
  EXPECT_EQ(e, etat_frais());
  EXPECT_EQ(e.derniere_validation->sujet, "second");

  // A branch switch rewrites HEAD, even to a name of the same length and
  // to a branch on the same commit: everything is read again.
  const struct {
    std::string_view quoi;
    std::vector<std::string> commande;
    std::string_view branche, sujet;
  } bascules[] = {
      {"nouvelle branche sur le même commit", {"switch", "-q", "-c", "voie"}, "voie", "second"},
      {"commit sur la nouvelle branche", {"commit", "-q", "--allow-empty", "-m", "troisième"}, "voie", "troisième"},
      {"retour à une branche sur un autre commit", {"switch", "-q", "main"}, "main", "second"},
      {"tête détachée", {"switch", "-q", "--detach", "voie"}, "HEAD", "troisième"},
  };
  for (const auto& b : bascules) {
    (void)lire_etat_git(depot_, options_);
    (void)appels();
    git(b.commande);
    e = lire_etat_git(depot_, options_);
    EXPECT_EQ(appels(), "config\nstatus\nlog\nremote\n") << b.quoi;
    EXPECT_EQ(e, etat_frais()) << b.quoi;
    EXPECT_EQ(e.branche, b.branche) << b.quoi;
    ASSERT_TRUE(e.derniere_validation.has_value()) << b.quoi;
    EXPECT_EQ(e.derniere_validation->sujet, b.sujet) << b.quoi;
  }

  // The origin, also when git takes it from one of its older remote files.
  const struct {
    std::string_view quoi;
    std::function<void()> changer;
    std::string_view hebergeur;
  } origines[] = {
      {"fichier de dépôt distant", [&] { racine_.ecrire("depot/.git/remotes/origin", "URL: https://github.com/x/y\n"); },
       "GitHub"},
      {"fichier de branche",
       [&] {
         fs::remove(depot_ + "/.git/remotes/origin");
         racine_.ecrire("depot/.git/branches/origin", "https://gitlab.com/x/y\n");
       },
       "GitLab"},
      {"réglages",
       [&] {
         fs::remove(depot_ + "/.git/branches/origin");
         git({"remote", "add", "origin", "https://codeberg.org/x/y"});
       },
       "Codeberg"},
  };
  for (const auto& o : origines) {
    (void)lire_etat_git(depot_, options_);
    (void)appels();
    o.changer();
    e = lire_etat_git(depot_, options_);
    EXPECT_EQ(appels(), "config\nstatus\nlog\nremote\n") << o.quoi;
    EXPECT_EQ(e, etat_frais()) << o.quoi;
    EXPECT_EQ(e.hebergeur, o.hebergeur) << o.quoi;
  }
}

TEST_F(StatutRetenu, CeQueLeReleveNePeutProuverFaitToujoursTournerGit) {
  const struct {
    std::string_view quoi;
    std::function<void()> preparer;
  } cas[] = {
      // Files written within the last seconds may change again without
      // their times changing.
      {"arbre changé à l'instant",
       [&] {
         racine_.ecrire("depot/a.txt", "y");
         fs::last_write_time(depot_ + "/a.txt", fs::file_time_type::clock::now() + 59s);
       }},
      {"autre dépôt dans l'arbre", [&] { fs::create_directories(depot_ + "/interne/.git"); }},
      {"sous-modules déclarés", [&] { racine_.ecrire("depot/.gitmodules", ""); }},
      {"réglages de l'utilisateur qui en incluent d'autres",
       [&] { racine_.ecrire("maison/.gitconfig", "[include]\n\tpath = ailleurs\n"); }},
      {"fichier d'exclusion nommé par l'utilisateur",
       [&] { racine_.ecrire("maison/.config/git/config", "[core]\n\texcludesFile = ~/exclusions\n"); }},
  };
  for (const auto& c : cas) {
    c.preparer();
    (void)lire_etat_git(depot_, options_);
    (void)appels();
    const EtatGit e = lire_etat_git(depot_, options_);
    EXPECT_EQ(appels(), "status\n") << c.quoi;
    EXPECT_EQ(e, etat_frais()) << c.quoi;
    // Undo for the next case.
    options_.memoire = std::make_shared<MemoireDesDepots>([] { return maintenant_systeme() + 60; });
    std::error_code ignoree;
    fs::remove_all(depot_ + "/interne", ignoree);
    fs::remove(depot_ + "/.gitmodules", ignoree);
    fs::remove(maison_ + "/.gitconfig", ignoree);
    fs::remove(maison_ + "/.config/git/config", ignoree);
  }
}

TEST_F(StatutRetenu, LesFaitsDeFichiersChangesALInstantNeSontPasRetenus) {
  // The repository was made and committed to within the last seconds.
  double horloge = maintenant_systeme();
  options_.memoire = std::make_shared<MemoireDesDepots>([&] { return horloge; });
  for (int i = 0; i < 2; ++i) {
    const EtatGit e = lire_etat_git(depot_, options_);
    EXPECT_EQ(appels(), "config\nstatus\nlog\nremote\n") << i;
    EXPECT_EQ(e, etat_frais()) << i;
  }
  horloge += 60;
  (void)lire_etat_git(depot_, options_);
  EXPECT_EQ(appels(), "config\nstatus\nlog\nremote\n");
  EXPECT_EQ(lire_etat_git(depot_, options_), etat_frais());
  EXPECT_EQ(appels(), "");
}

TEST_F(StatutRetenu, ReleveBorne) {
  const std::optional<ReleveDuStatut> entier = releve_du_statut(depot_, environnement_pour_git(base_, false), git_,
                                                                maintenant_systeme() + 60);
  ASSERT_TRUE(entier.has_value());
  EXPECT_TRUE(entier->fiable);
  EXPECT_EQ(releve_du_statut(depot_, environnement_pour_git(base_, false), git_, maintenant_systeme() + 60), entier);
  EXPECT_FALSE(releve_du_statut(depot_, environnement_pour_git(base_, false), git_, maintenant_systeme())->fiable);
  // Past the ceiling, or for a folder that is not a repository: no survey.
  EXPECT_EQ(releve_du_statut(depot_, environnement_pour_git(base_, false), git_, maintenant_systeme() + 60, 5),
            std::nullopt);
  EXPECT_EQ(releve_du_statut(racine_.dossier("rien"), environnement_pour_git(base_, false), git_,
                             maintenant_systeme() + 60),
            std::nullopt);
  // The environment git runs in is part of the survey.
  Environnement autre = base_;
  autre.emplace_back("LANG", "fr_FR.UTF-8");
  EXPECT_NE(releve_du_statut(depot_, environnement_pour_git(autre, false), git_, maintenant_systeme() + 60)->empreinte,
            entier->empreinte);
}

}  // namespace
}  // namespace orvath::coeur::claude_code
