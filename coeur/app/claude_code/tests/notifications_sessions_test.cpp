// The notices of sessions: labels, the waiting and end-of-turn alerts with
// their numbers, the flashes, the transcripts that may be read, and the
// end-of-turn reading on a thread of its own.

#include "coeur/app/claude_code/notifications_sessions.hpp"

#include <gtest/gtest.h>

#include "tests/soutien/dossier_temporaire.hpp"
#include "coeur/app/claude_code/tests/execution_de_tache.hpp"

namespace orvath::coeur::claude_code {
namespace {

TEST(NoticesDeSession, Etiquettes) {
  EXPECT_EQ(etiquette_de_session("/home/u/projets/site/"), "site");
  EXPECT_EQ(etiquette_de_session(""), "session");
  EXPECT_EQ(etiquette_de_session("/"), "/");
  EXPECT_EQ(etiquette_de_session("relatif"), "relatif");
}

TEST(NoticesDeSession, AlertesNumerotees) {
  NotificationsDeSessions n;
  alerter_attente(n, "site");
  EXPECT_EQ(n.alerte, (Alerte{"Claude attend votre réponse dans site", 1}));
  alerter_attente(n, "site");
  EXPECT_EQ(n.alerte, (Alerte{"Claude attend votre réponse dans site", 2}));
  noter_echec_d_outil(n, 100.5);
  EXPECT_EQ(n.eclair, (Eclair{"echec", 102.5}));
  EXPECT_EQ(n.alerte->numero, 2u);
}

TEST(NoticesDeSession, FinDeTourAvecLaReponse) {
  const struct {
    std::string message;
    std::string alerte;
  } cas[] = {
      {"## Fini\n\nLes **tests** passent.", "Claude a terminé dans site : Fini Les tests passent."},
      {"", "Claude a terminé dans site : "},
      {std::string(300, 'a'), "Claude a terminé dans site : " + std::string(139, 'a') + "…"},
  };
  for (const auto& c : cas) {
    NotificationsDeSessions n;
    const auto lecture = noter_arret(n, 50.0, "/p/site/", c.message, "/h/.claude/projects/x.jsonl", "/h");
    EXPECT_EQ(lecture.has_value(), false);
    EXPECT_EQ(n.alerte, (Alerte{c.alerte, 1}));
    EXPECT_EQ(n.derniere_reponse, (DerniereReponse{"site", c.message, 50.0}));
    EXPECT_EQ(n.eclair, (Eclair{"fini", 52.0}));
  }
}

TEST(NoticesDeSession, TranscriptsAdmissibles) {
  const struct {
    std::string chemin;
    std::string maison;
    bool attendu;
  } cas[] = {
      {"/home/u/.claude/projects/p/s.jsonl", "/home/u", true},
      {"/home/u/.claude/projects/../projects/./p//s.jsonl", "/home/u", true},
      {"/home/u/autre/../.claude/s.jsonl", "/home/u", true},
      {"/home/u/.claude/../.ssh/id.jsonl", "/home/u", false},
      {"/home/u/.claude/projects/s.json", "/home/u", false},
      {"/home/u/.claude/projects/S.JSONL", "/home/u", false},
      {"/home/uv/.claude/s.jsonl", "/home/u", false},
      {"/.claude/s.jsonl", "", true},
      {"home/u/.claude/s.jsonl", "/home/u", false},
      // Lexically inside, but the system would open "/etc/passwd".
      {std::string("/home/u/.claude/../../../etc/passwd") + '\0' + "/a/b/c/d/e/../../../../../../../home/u/.claude/x.jsonl",
       "/home/u", false},
  };
  for (const auto& c : cas) EXPECT_EQ(transcript_admissible(c.chemin, c.maison), c.attendu) << c.chemin;
}

TEST(NoticesDeSession, FinDeTourParLeTranscript) {
  orvath::essais::DossierTemporaire d;
  const std::string maison = d.dossier("maison");
  const std::string transcript = d.ecrire(
      "maison/.claude/projects/p/s.jsonl",
      R"({"type":"assistant","message":{"content":[{"type":"text","text":"Tout est **vert**."}]}})" "\n");

  const struct {
    std::optional<std::string> chemin;
    std::optional<std::string> alerte;  // nothing: a reading is started
  } cas[] = {
      {maison + "/.claude/projects/p/../p/s.jsonl", std::nullopt},
      {maison + "/.claude/projects/p/absent.jsonl", std::nullopt},
      {maison + "/.claude/../autre/s.jsonl", "Claude a terminé dans app"},
      {std::nullopt, "Claude a terminé dans app"},
  };
  for (const auto& c : cas) {
    NotificationsDeSessions n;
    const auto lecture = noter_arret(n, 10.0, "/p/app", std::nullopt, c.chemin, maison);
    EXPECT_EQ(n.eclair, (Eclair{"fini", 12.0}));
    if (c.alerte) {
      EXPECT_FALSE(lecture.has_value());
      EXPECT_EQ(n.alerte, (Alerte{*c.alerte, 1}));
      continue;
    }
    ASSERT_TRUE(lecture.has_value());
    EXPECT_EQ(n.alerte, std::nullopt);
    EXPECT_EQ(lecture->texte_court, "Claude a terminé dans app");
  }

  // The reading itself, for a readable transcript and for a missing one.
  const struct {
    std::string chemin;
    std::string alerte;
    std::optional<std::string> reponse;
  } lectures[] = {
      {transcript, "Claude a terminé dans app : Tout est vert.", "Tout est **vert**."},
      {maison + "/.claude/projects/p/absent.jsonl", "Claude a terminé dans app", std::nullopt},
  };
  for (const auto& l : lectures) {
    NotificationsDeSessions n;
    poser_alerte(n, "avant");
    int signaux = 0;
    AccesAuxNotifications acces{[&](const std::function<void(NotificationsDeSessions&)>& f) { f(n); },
                                [] { return 77.0; }, [&] { ++signaux; }};
    essais::mener_a_terme(lire_fin_de_tour(LectureDeFinDeTour{l.chemin, "app", "Claude a terminé dans app"}, acces));
    EXPECT_EQ(n.alerte, (Alerte{l.alerte, 2}));
    EXPECT_EQ(signaux, 1);
    if (l.reponse) {
      EXPECT_EQ(n.derniere_reponse, (DerniereReponse{"app", *l.reponse, 77.0}));
    } else {
      EXPECT_EQ(n.derniere_reponse, std::nullopt);
    }
  }
}

}  // namespace
}  // namespace orvath::coeur::claude_code
