// The archive of past sessions: the summary of a transcript, the scan of
// the projects folder with its caches, the worktree pass for paths in
// Windows form, and the orders of groups, sessions and live sessions.

#include "coeur/app/claude_code/archive_sessions.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <string>
#include <vector>

#include "tests/soutien/dossier_temporaire.hpp"

namespace orvath::coeur::claude_code {
namespace {

// A transcript line with the given members (a JSON object's inside).
std::string ligne(std::string_view membres) { return "{" + std::string(membres) + "}\n"; }

void dater(const std::string& chemin, double secondes) {
  const timeval t[2] = {{static_cast<time_t>(secondes), 0}, {static_cast<time_t>(secondes), 0}};
  ASSERT_EQ(::utimes(chemin.c_str(), t), 0);
}

TEST(ResumeDeSession, CheminBrancheEtDate) {
  orvath::essais::DossierTemporaire d;
  const std::string f =
      d.ecrire("abc.jsonl", ligne(R"("type":"user","cwd":"/home/u/app","gitBranch":"main","message":{"content":"Corrige le bug"})") +
                                 ligne(R"("type":"assistant","cwd":"/ailleurs","timestamp":"2025-01-02T03:04:05Z")") +
                                 ligne(R"("type":"user","gitBranch":"feature","timestamp":"2025-01-02T03:00:00Z")"));
  const auto s = resumer_session(f);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->id, "abc");
  EXPECT_EQ(s->fichier, f);
  EXPECT_EQ(s->cwd, "/home/u/app");
  EXPECT_EQ(s->projet, "/home/u/app");
  EXPECT_EQ(s->copie, std::nullopt);
  EXPECT_EQ(s->branche, "feature");
  EXPECT_EQ(s->date, 1735787045.0);
  EXPECT_EQ(s->titre, "Corrige le bug");
  EXPECT_EQ(s->taille, 0u);
}

TEST(ResumeDeSession, CopieDeTravail) {
  orvath::essais::DossierTemporaire d;
  const struct {
    std::string cwd;
    std::string projet;
    std::optional<std::string> copie;
  } cas[] = {
      {"/home/u/app/.claude/worktrees/essai/sous-dossier", "/home/u/app", "essai"},
      {"/home/u/app/.claude/worktrees/", "/home/u/app", std::nullopt},
      {"/home/u/app/.claude/worktrees//x", "/home/u/app", "x"},
      {"/home/u/app", "/home/u/app", std::nullopt},
  };
  for (const auto& c : cas) {
    const std::string f = d.ecrire("s.jsonl", ligne(R"("cwd":")" + c.cwd + "\""));
    const auto s = resumer_session(f);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->projet, c.projet) << c.cwd;
    EXPECT_EQ(s->copie, c.copie) << c.cwd;
    EXPECT_EQ(s->cwd, c.cwd);
  }
  // A later worktree folder of the session wins over its first folder.
  const std::string f = d.ecrire("s.jsonl", ligne(R"("cwd":"/home/u/app")") +
                                                 ligne(R"("cwd":"/home/u/app/.claude/worktrees/un")") +
                                                 ligne(R"("cwd":"/home/u/app/.claude/worktrees/deux/src")"));
  EXPECT_EQ(resumer_session(f)->copie, "deux");
  EXPECT_EQ(resumer_session(f)->cwd, "/home/u/app");
}

TEST(ResumeDeSession, Titre) {
  orvath::essais::DossierTemporaire d;
  const std::string mots = R"("type":"user","cwd":"/p","message":{"content":"Premiers mots"})";
  const struct {
    std::string contenu;
    std::string titre;
  } cas[] = {
      {ligne(mots) + ligne(R"("type":"custom-title","customTitle":"  ")") + ligne(R"("type":"agent-name","agentName":"Agent")"),
       "Agent"},
      {ligne(mots) + ligne(R"("type":"custom-title","customTitle":"Mon titre")") +
           ligne(R"("type":"agent-name","agentName":"Agent")"),
       "Mon titre"},
      {ligne(mots), "Premiers mots"},
      {ligne(R"("type":"user","cwd":"/p","message":{"content":"<command-name>/clear</command-name>"})") +
           ligne(R"("type":"user","message":{"content":"Ensuite"})"),
       "Ensuite"},
      {ligne(R"("cwd":"/p")"), "Session sans titre"},
      {ligne(R"("type":"user","cwd":"/p","message":{"content":")" + std::string(300, 'm') + "\"}"), std::string(120, 'm')},
  };
  for (const auto& c : cas) {
    const auto s = resumer_session(d.ecrire("t.jsonl", c.contenu));
    ASSERT_TRUE(s.has_value()) << c.contenu;
    EXPECT_EQ(s->titre, c.titre) << c.contenu;
  }
  EXPECT_EQ(resumer_session(d.ecrire("t.jsonl", ligne(R"("type":"user","message":{"content":"x"})"))), std::nullopt);
}

TEST(ResumeDeSession, TeteEtQueueDUnLongFichier) {
  orvath::essais::DossierTemporaire d;
  std::string contenu = ligne(R"("type":"user","cwd":"/projet","gitBranch":"tete","message":{"content":"Début"})");
  const std::string remplissage = ligne(R"("type":"progress","data":")" + std::string(2000, 'x') + "\"");
  while (contenu.size() < 2'000'000) contenu += remplissage;
  // Past the first 262,144 bytes and before the last 524,288: never read.
  contenu += ligne(R"("type":"custom-title","customTitle":"Perdu au milieu")");
  for (int i = 0; i < 300; ++i) contenu += remplissage;
  contenu += ligne(R"("type":"assistant","gitBranch":"queue","timestamp":"2025-03-01T00:00:00Z")");
  const auto s = resumer_session(d.ecrire("long.jsonl", contenu));
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->titre, "Début");
  EXPECT_EQ(s->branche, "queue");
  EXPECT_EQ(s->cwd, "/projet");
}

class ParcoursDeLArchive : public testing::Test {
 protected:
  std::string projets() const { return racine_ / "projets"; }
  std::string transcription(std::string_view dossier, std::string_view nom, std::string_view contenu) {
    return racine_.ecrire("projets/" + std::string(dossier) + "/" + std::string(nom), contenu);
  }
  ArchiveDesSessions parcourir() {
    ArchiveDesSessions a = parcourir_archive(projets(), std::move(caches_));
    caches_ = a.caches;
    return a;
  }
  static std::vector<std::string> ids(const GroupeDeSessions& g) {
    std::vector<std::string> r;
    for (const auto& s : g.sessions) r.push_back(s.id);
    return r;
  }

  orvath::essais::DossierTemporaire racine_;
  CachesDeLArchive caches_;
};

TEST_F(ParcoursDeLArchive, FichiersLusEtOrdre) {
  transcription("-home-u-app", "a1.jsonl", ligne(R"("cwd":"/home/u/app","timestamp":"2025-01-01T00:00:00Z")"));
  transcription("-home-u-app", "a2.jsonl", ligne(R"("cwd":"/home/u/app","timestamp":"2025-03-01T00:00:00Z")"));
  transcription("-home-u-site", "s1.jsonl", ligne(R"("cwd":"/home/u/site","timestamp":"2025-02-01T00:00:00Z")"));
  const std::string sans_date = transcription("-home-u-site", "s2.jsonl", ligne(R"("cwd":"/home/u/site")"));
  dater(sans_date, 1'700'000'000);
  transcription("-home-u-site", "notes.txt", ligne(R"("cwd":"/x")"));
  transcription("-home-u-site", "MAJ.JSONL", ligne(R"("cwd":"/x")"));
  transcription("-home-u-site", ".jsonl", ligne(R"("cwd":"/x")"));
  transcription("-home-u-site", "sans-cwd.jsonl", ligne(R"("type":"user")"));
  racine_.ecrire("projets/direct.jsonl", ligne(R"("cwd":"/x")"));

  const ArchiveDesSessions a = parcourir();
  ASSERT_EQ(a.groupes.size(), 2u);
  EXPECT_EQ(a.groupes[0].projet, "/home/u/app");
  EXPECT_EQ(ids(a.groupes[0]), (std::vector<std::string>{"a2", "a1"}));
  EXPECT_EQ(a.groupes[1].projet, "/home/u/site");
  EXPECT_EQ(ids(a.groupes[1]), (std::vector<std::string>{"s1", "s2"}));
  // Without timestamps, the file's modification time.
  EXPECT_EQ(a.groupes[1].sessions[1].date, 1'700'000'000.0);
  EXPECT_EQ(a.groupes[1].sessions[1].taille, ligne(R"("cwd":"/home/u/site")").size());
  // A transcript without a working folder is remembered nowhere.
  EXPECT_EQ(a.caches.resumes_connus.size(), 4u);
  EXPECT_FALSE(a.caches.resumes_connus.contains(racine_ / "projets/-home-u-site/sans-cwd.jsonl"));
}

TEST_F(ParcoursDeLArchive, UnResumeNEstRefaitQueSiLaTailleChange) {
  const std::string f = transcription("p", "s.jsonl", ligne(R"("cwd":"/p","type":"user","message":{"content":"Avant"})"));
  EXPECT_EQ(parcourir().groupes.at(0).sessions.at(0).titre, "Avant");

  // Same length, new content and a new time: the summary is not made again.
  const std::string meme_longueur = ligne(R"("cwd":"/p","type":"user","message":{"content":"Apres"})");
  racine_.ecrire("projets/p/s.jsonl", meme_longueur);
  dater(f, 1'800'000'000);
  EXPECT_EQ(parcourir().groupes.at(0).sessions.at(0).titre, "Avant");

  // One byte more: summed up again.
  racine_.ecrire("projets/p/s.jsonl", meme_longueur + " ");
  const ArchiveDesSessions a = parcourir();
  EXPECT_EQ(a.groupes.at(0).sessions.at(0).titre, "Apres");
  EXPECT_EQ(a.caches.resumes_connus.at(f).taille, meme_longueur.size() + 1);
}

TEST_F(ParcoursDeLArchive, CopieDeTravailEnFormeWindows) {
  transcription("c", "w1.jsonl",
                ligne(R"("cwd":"C:\\Users\\u\\app\\.claude\\worktrees\\essai","timestamp":"2025-01-01T00:00:00Z")"));
  // The working folder is the project; a later line ran in a worktree.
  const std::string w2 = transcription(
      "c", "w2.jsonl",
      ligne(R"("cwd":"C:\\Users\\u\\app","timestamp":"2025-02-01T00:00:00Z")") +
          ligne(R"("cwd":"C:\\Users\\u\\app\\.claude\\worktrees\\autre\\src")"));
  transcription("c", "w3.jsonl", ligne(R"("cwd":"C:\\Users\\u\\app","timestamp":"2025-03-01T00:00:00Z")"));

  const ArchiveDesSessions a = parcourir();
  ASSERT_EQ(a.groupes.size(), 1u);
  EXPECT_EQ(a.groupes[0].projet, "C:\\Users\\u\\app");
  EXPECT_EQ(ids(a.groupes[0]), (std::vector<std::string>{"w3", "w2", "w1"}));
  EXPECT_EQ(a.groupes[0].sessions[1].copie, "autre");
  EXPECT_EQ(a.groupes[0].sessions[1].cwd, "C:\\Users\\u\\app");
  EXPECT_EQ(a.groupes[0].sessions[2].copie, "essai");
  EXPECT_EQ(a.caches.resumes_connus.at(w2).copie, "autre");
  // w2 and w3 were searched at their length; w1's own folder told it.
  EXPECT_TRUE(a.caches.chemins_examines.contains(racine_ / "projets/c/w3.jsonl"));
  EXPECT_TRUE(a.caches.chemins_examines.contains(w2));
  EXPECT_FALSE(a.caches.chemins_examines.contains(racine_ / "projets/c/w1.jsonl"));
}

TEST_F(ParcoursDeLArchive, DossierIllisible) {
  caches_.chemins_examines["x"] = 3;
  const ArchiveDesSessions a = parcourir();
  EXPECT_TRUE(a.groupes.empty());
  EXPECT_EQ(a.caches.chemins_examines.at("x"), 3u);
}

TEST(GroupesDeSessions, OrdreStable) {
  const auto s = [](std::string id, std::string projet, double date) {
    SessionArchivee r;
    r.id = std::move(id);
    r.projet = std::move(projet);
    r.date = date;
    return r;
  };
  const auto groupes = grouper_sessions({s("a", "/p", 5), s("b", "/q", 9), s("c", "/p", date_inconnue), s("d", "/p", 5),
                                         s("e", "/p", 7), s("f", "/r", date_inconnue)});
  ASSERT_EQ(groupes.size(), 3u);
  std::vector<std::string> ordre;
  for (const auto& g : groupes) {
    ordre.push_back(g.projet + ":");
    for (const auto& x : g.sessions) ordre.back() += x.id;
  }
  EXPECT_EQ(ordre, (std::vector<std::string>{"/q:b", "/p:eadc", "/r:f"}));
}

TEST(GroupesDeSessions, DecouperUneCopieWindows) {
  EXPECT_EQ(decouper_copie_windows("C:\\Users\\u\\app\\.claude\\worktrees\\essai"),
            (CopieDeTravail{"C:\\Users\\u\\app", "essai"}));
  EXPECT_EQ(decouper_copie_windows("C:\\app\\.claude\\worktrees\\\\/x\\y"), (CopieDeTravail{"C:\\app", "x"}));
  EXPECT_EQ(decouper_copie_windows("C:\\app\\.claude\\worktrees\\"), (CopieDeTravail{"C:\\app", std::nullopt}));
  EXPECT_EQ(decouper_copie_windows("C:\\app\\.claude\\worktree\\x"), std::nullopt);
}

TEST(GroupesDeSessions, OrdreDesSessionsVivantes) {
  EXPECT_TRUE(precede_parmi_les_sessions_vivantes(10, "a", 5, "b"));
  EXPECT_TRUE(precede_parmi_les_sessions_vivantes(5, "b", 5, "a"));
  EXPECT_FALSE(precede_parmi_les_sessions_vivantes(5, "a", 5, "b"));
  EXPECT_TRUE(precede_parmi_les_sessions_vivantes(5, "ab", 5, "a"));
  EXPECT_FALSE(precede_parmi_les_sessions_vivantes(5, "a", 5, "a"));
  EXPECT_TRUE(precede_parmi_les_sessions_vivantes(0.0, "a", -0.0, "b"));
}

}  // namespace
}  // namespace orvath::coeur::claude_code
