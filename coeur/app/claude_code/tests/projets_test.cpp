// Project discovery: candidates under the search roots and the requested
// folders, ordered by the time of their index, cut to the limit before git
// runs; the project's answer object and its one-line summary. Real
// repositories made with git, and a stand-in git that records where it ran.

#include "coeur/app/claude_code/projets.hpp"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/soutien/dossier_temporaire.hpp"
#include "coeur/app/claude_code/tests/git_d_essai.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::coeur::claude_code {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void dater(const std::string& chemin, double secondes) {
  const timeval t[2] = {{static_cast<time_t>(secondes), 0}, {static_cast<time_t>(secondes), 0}};
  ASSERT_EQ(::utimes(chemin.c_str(), t), 0) << chemin;
}

std::vector<std::string> chemins(const std::vector<std::pair<std::string, EtatGit>>& projets) {
  std::vector<std::string> r;
  for (const auto& p : projets) r.push_back(p.first);
  return r;
}

// Folders that look like repositories to the discovery (an entry ".git"),
// with a stand-in git that writes the folder of each run to a trace.
class DecouverteSubstituee : public testing::Test {
 protected:
  void SetUp() override {
    maison_ = racine_.dossier("maison");
    trace_ = racine_ / "trace";
    options_.git.programme = racine_.ecrire("git", "#!/bin/sh\npwd >> '" + trace_ + "'\n");
    fs::permissions(*options_.git.programme, fs::perms::owner_all);
  }
  std::string faux_depot(const std::string& relatif, std::optional<double> date_index) {
    const std::string d = racine_.dossier("maison/" + relatif);
    racine_.dossier("maison/" + relatif + "/.git");
    if (date_index) dater(racine_.ecrire("maison/" + relatif + "/.git/index", "x"), *date_index);
    return d;
  }
  std::set<std::string> dossiers_de_git() const {
    std::set<std::string> r;
    std::ifstream f(trace_);
    for (std::string l; std::getline(f, l);) r.insert(l);
    return r;
  }

  orvath::essais::DossierTemporaire racine_;
  std::string maison_, trace_;
  OptionsDeDecouverte options_;
};

TEST_F(DecouverteSubstituee, OrdreParIndexEtLimiteAvantGit) {
  const double dix_heures = 1'750'000'000;
  const std::string a = faux_depot("Code/a", dix_heures);
  const std::string b = faux_depot("Code/b", dix_heures + 7200);
  const std::string c = faux_depot("src/c", dix_heures + 3600);

  EXPECT_EQ(chemins(decouvrir_projets(maison_, {}, 60, options_)), (std::vector<std::string>{b, c, a}));
  fs::remove(trace_);
  EXPECT_EQ(chemins(decouvrir_projets(maison_, {}, 2, options_)), (std::vector<std::string>{b, c}));
  EXPECT_EQ(dossiers_de_git(), (std::set<std::string>{b, c}));
  fs::remove(trace_);
  EXPECT_TRUE(decouvrir_projets(maison_, {}, 0, options_).empty());
  EXPECT_TRUE(dossiers_de_git().empty());
}

TEST_F(DecouverteSubstituee, LecturesSimultaneesGardentLOrdre) {
  std::vector<std::string> attendus;
  for (int i = 0; i < 12; ++i) {
    attendus.insert(attendus.begin(), faux_depot("Projects/p" + std::to_string(i), 1'750'000'000 + i * 60));
  }
  options_.lectures_simultanees = 4;
  EXPECT_EQ(chemins(decouvrir_projets(maison_, {}, 60, options_)), attendus);
  EXPECT_EQ(dossiers_de_git().size(), 12u);
}

TEST_F(DecouverteSubstituee, DateDuDepot) {
  const std::string avec_index = faux_depot("Code/i", 1'700'000'000.0);
  EXPECT_EQ(date_du_depot(avec_index), 1'700'000'000.0);
  const std::string sans_index = faux_depot("Code/s", std::nullopt);
  dater(sans_index + "/.git", 1'600'000'000.0);
  EXPECT_EQ(date_du_depot(sans_index), 1'600'000'000.0);
  // A worktree or submodule: ".git" is a file.
  const std::string fichier = racine_.dossier("maison/Code/f");
  dater(racine_.ecrire("maison/Code/f/.git", "gitdir: ailleurs\n"), 1'500'000'000.0);
  EXPECT_EQ(date_du_depot(fichier), 1'500'000'000.0);
  EXPECT_EQ(date_du_depot(racine_.dossier("maison/Code/rien")), std::nullopt);
  EXPECT_EQ(date_du_depot(racine_ / "absent"), std::nullopt);
}

// Real repositories.
class DecouverteReelle : public testing::Test {
 protected:
  void SetUp() override {
    const std::optional<std::string> git = trouver_git();
    if (!git) ORVATH_ABSENT() << "git absent : essais sur de vrais dépôts sautés";
    git_ = *git;
    maison_ = racine_.dossier("maison");
    base_ = essais::base_d_essai(maison_);
    options_.git.environnement_de_base = base_;
  }
  void git(const std::string& dossier, std::vector<std::string> arguments) {
    const std::string commande = arguments.front();
    auto r = essais::git_d_essai(git_, base_, dossier, std::move(arguments), 1'700'000'000);
    EXPECT_TRUE(r.has_value()) << commande;
  }
  std::string depot(const std::string& relatif) {
    const std::string d = racine_.dossier(relatif);
    git(d, {"init", "-q"});
    return d;
  }

  orvath::essais::DossierTemporaire racine_;
  std::string git_, maison_;
  Environnement base_;
  OptionsDeDecouverte options_;
};

TEST_F(DecouverteReelle, CandidatsRetenus) {
  const std::string app = depot("maison/Projects/app");
  racine_.dossier("maison/Projects/notes");
  depot("maison/Projects/.cache");
  depot("maison/Projects/snap");
  depot("maison/Projects/Library");
  racine_.ecrire("maison/Projects/fichier.txt", "x");
  const std::string outil = depot("ailleurs/outil");

  const auto trouves = decouvrir_projets(maison_, std::vector<std::string>{outil, app, racine_ / "ailleurs/vide"}, 60, options_);
  std::vector<std::string> liste = chemins(trouves);
  std::sort(liste.begin(), liste.end());
  std::vector<std::string> attendus{app, outil};
  std::sort(attendus.begin(), attendus.end());
  EXPECT_EQ(liste, attendus);
}

TEST_F(DecouverteReelle, DepotNeufEtDepotAvecUneValidation) {
  const std::string neuf = depot("maison/Projets/neuf");
  const std::string ancien = depot("maison/Projets/atelier");
  racine_.ecrire("maison/Projets/atelier/a.txt", "a\n");
  git(ancien, {"add", "a.txt"});
  git(ancien, {"commit", "-q", "-m", "Premier jet"});
  racine_.ecrire("maison/Projets/atelier/a.txt", "b\n");
  for (const char* n : {"x", "y", "z"}) racine_.ecrire(std::string("maison/Projets/atelier/") + n, "n");
  dater(ancien + "/.git/index", 1'000'000'000);

  const auto trouves = decouvrir_projets(maison_, {}, 60, options_);
  ASSERT_EQ(chemins(trouves), (std::vector<std::string>{neuf, ancien}));

  const ProjetClaude p_neuf = completer_projet(trouves[0].first, trouves[0].second);
  EXPECT_EQ(p_neuf.nom, "neuf");
  EXPECT_EQ(p_neuf.branche, "main");
  EXPECT_EQ(p_neuf.date_commit, std::nullopt);
  EXPECT_EQ(p_neuf.sujet, "");
  EXPECT_EQ(p_neuf.resume, "neuf, branche main : rien à valider");

  const ProjetClaude p = completer_projet(trouves[1].first, trouves[1].second);
  EXPECT_EQ(p.resume, "atelier, branche main : 1 fichier modifié, 3 non suivis");
  EXPECT_EQ(p.sujet, "Premier jet");
  EXPECT_EQ(p.date_commit, 1'700'000'000.0 - 978'307'200.0);
  auto v = projet_en_valeur(p);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(donnees::ecrire_valeur_texte(*v).value(),
            "{\"chemin\":\"" + std::string(donnees::ecrire_valeur_texte(donnees::Valeur(ancien)).value()).substr(1) +
                ",\"nom\":\"atelier\",\"branche\":\"main\",\"avance\":0,\"retard\":0,\"modifies\":1,\"prets\":0,"
                "\"nonSuivis\":3,\"conflits\":0,\"dateCommit\":1700000000000,\"sujet\":\"Premier jet\","
                "\"resume\":\"atelier, branche main : 1 fichier modifi\xC3\xA9, 3 non suivis\"}");
}

TEST(ResumeDeProjet, Phrases) {
  const auto etat = [](std::uint64_t conflits, std::uint64_t modifies, std::uint64_t prets, std::uint64_t non_suivis,
                       std::uint64_t avance, std::uint64_t retard) {
    EtatGit e;
    e.conflits = conflits;
    e.modifies = modifies;
    e.prets = prets;
    e.non_suivis = non_suivis;
    e.avance = avance;
    e.retard = retard;
    return e;
  };
  const struct {
    EtatGit etat;
    std::string attendu;
  } cas[] = {
      {etat(0, 0, 0, 0, 0, 0), "atelier, branche main : rien à valider"},
      {etat(1, 0, 2, 0, 0, 0), "atelier, branche main : 1 conflit, 2 prêts à valider"},
      {etat(0, 1, 0, 3, 2, 0), "atelier, branche main : 1 fichier modifié, 3 non suivis ; 2 commits d'avance"},
      {etat(2, 2, 1, 1, 1, 1),
       "atelier, branche main : 2 conflits, 2 fichiers modifiés, 1 prêt à valider, 1 non suivi ; 1 commit d'avance, 1 "
       "commit de retard"},
      {etat(0, 0, 0, 0, 0, 5), "atelier, branche main : rien à valider ; 5 commits de retard"},
  };
  for (const auto& c : cas) EXPECT_EQ(resume_de_projet("atelier", "main", c.etat), c.attendu);
}

TEST(ResumeDeProjet, StatutIllisible) {
  EtatGit e;
  e.hebergeur = "GitHub";
  const ProjetClaude p = completer_projet("/home/u/src/outil/", e);
  EXPECT_EQ(p.nom, "outil");
  EXPECT_EQ(p.branche, std::nullopt);
  EXPECT_EQ(p.resume, std::nullopt);
  EXPECT_EQ(donnees::ecrire_valeur_texte(projet_en_valeur(p).value()).value(),
            "{\"chemin\":\"\\/home\\/u\\/src\\/outil\\/\",\"nom\":\"outil\",\"avance\":0,\"retard\":0,\"modifies\":0,"
            "\"prets\":0,\"nonSuivis\":0,\"conflits\":0,\"sujet\":\"\",\"hebergeur\":\"GitHub\"}");
}

}  // namespace
}  // namespace orvath::coeur::claude_code
