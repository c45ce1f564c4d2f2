// Reading the hook program's request line and the agent's events, the tool
// texts of a request, and the decision line written back.

#include "coeur/app/claude_code/evenement_crochet.hpp"

#include <gtest/gtest.h>

#include "coeur/app/claude_code/texte_de_demande.hpp"
#include "donnees/foundation_json/lecture.hpp"

namespace orvath::coeur::claude_code {
namespace {

TEST(RequeteCrochet, HoteLuOuIgnore) {
  const std::string evt = R"({"session_id":"s","hook_event_name":"Stop"})";
  const std::pair<std::string, std::optional<Hote>> cas[] = {
      {R"({"event":)" + evt + R"(,"host":{"pid":42,"bundleID":"/usr/bin/kitty","name":"kitty","x":1}})",
       Hote{42, "/usr/bin/kitty", "kitty"}},
      {R"({"event":)" + evt + R"(,"host":[7,"code","Code"]})", Hote{7, "code", "Code"}},
      {R"({"event":)" + evt + R"(,"host":null})", std::nullopt},
      {R"({"event":)" + evt + R"(,"host":[7,"code"]})", std::nullopt},
      {R"({"event":)" + evt + R"(,"host":{"pid":4294967296,"bundleID":"a","name":"b"}})", std::nullopt},
      {R"({"event":)" + evt + R"(,"host":{"pid":1.5,"bundleID":"a","name":"b"}})", std::nullopt},
      {R"({"event":)" + evt + R"(,"host":{"pid":3,"name":"b"}})", std::nullopt},
      {R"({"event":)" + evt + R"(,"host":"kitty"})", std::nullopt},
  };
  for (const auto& [ligne, hote] : cas) {
    auto r = lire_requete_crochet(ligne);
    ASSERT_TRUE(r) << ligne;
    EXPECT_EQ(r->hote, hote) << ligne;
  }
}

TEST(RequeteCrochet, LignesIllisibles) {
  for (std::string_view ligne : {"", "[]", "{}", R"({"event":[]})", R"({"event":{}} x)", "{\"event\":{}"}) {
    EXPECT_FALSE(lire_requete_crochet(ligne)) << ligne;
  }
  EXPECT_TRUE(lire_requete_crochet(" {\"event\":{}}\r\n"));
}

std::optional<EvenementCrochet> lire(std::string_view json) {
  auto v = donnees::lire_valeur_octets(json);
  EXPECT_TRUE(v) << json;
  return lire_evenement_crochet(*v);
}

TEST(EvenementCrochet, NomsEtSessionsRefuses) {
  for (std::string_view json : {R"({"session_id":"","hook_event_name":"Stop"})",
                                R"({"session_id":"s","hook_event_name":"Stop "})",
                                R"({"session_id":"s","hook_event_name":"stop"})",
                                R"({"session_id":5,"hook_event_name":"Stop"})",
                                R"({"hook_event_name":"Stop"})", R"({"session_id":"s"})"}) {
    EXPECT_FALSE(lire(json)) << json;
  }
}

TEST(EvenementCrochet, ChampsParGenre) {
  auto stop = lire(R"({"session_id":"s","hook_event_name":"Stop","cwd":"/p","transcript_path":"/t.jsonl",)"
                   R"("last_assistant_message":"fini"})");
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->genre, GenreDEvenement::Stop);
  EXPECT_EQ(stop->transcript_path, "/t.jsonl");
  EXPECT_EQ(stop->last_assistant_message, "fini");

  auto pre = lire(R"({"session_id":"s","hook_event_name":"PreToolUse","transcript_path":"/t.jsonl",)"
                  R"("last_assistant_message":"x","tool_input":{"command":"ls\nrm -r x"},"tool_use_id":"t1"})");
  ASSERT_TRUE(pre);
  EXPECT_FALSE(pre->transcript_path);
  EXPECT_FALSE(pre->last_assistant_message);
  EXPECT_EQ(pre->outil, "outil");
  EXPECT_EQ(pre->tool_use_id, "t1");
  // Without a tool name the texts come from the first text in key order.
  EXPECT_EQ(pre->resume, "ls");
  EXPECT_EQ(pre->detail, "ls\nrm -r x");
  EXPECT_EQ(activite_d_outil(*pre), "outil : ls");

  auto echec = lire(R"({"session_id":"s","hook_event_name":"PostToolUseFailure","tool_use_id":3})");
  ASSERT_TRUE(echec);
  EXPECT_EQ(echec->genre, GenreDEvenement::PostToolUse);
  EXPECT_TRUE(echec->echec);
  EXPECT_FALSE(echec->tool_use_id);

  auto notif = lire(R"({"session_id":"s","hook_event_name":"Notification","notification_type":"idle_prompt"})");
  ASSERT_TRUE(notif);
  EXPECT_EQ(notif->notification_type, "idle_prompt");

  auto demande = lire(R"({"session_id":"s","hook_event_name":"PermissionRequest","tool_name":"","tool_input":[]})");
  ASSERT_TRUE(demande);
  EXPECT_TRUE(demande->est_demande());
  EXPECT_EQ(demande->outil, "");
  EXPECT_EQ(activite_d_outil(*demande), "");
}

TEST(EvenementCrochet, Suggestions) {
  auto v = donnees::lire_valeur_octets(R"({"permission_suggestions":[{"type":"addRules"}]})");
  auto s = suggestions_de_l_evenement(*v);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->liste().size(), 1u);
  EXPECT_FALSE(suggestions_de_l_evenement(*donnees::lire_valeur_octets(R"({"permission_suggestions":[]})")));
  EXPECT_FALSE(suggestions_de_l_evenement(*donnees::lire_valeur_octets(R"({"permission_suggestions":{}})")));
}

TEST(TexteDeDemande, MembresDeLOutil) {
  struct Cas {
    std::string_view outil;
    std::string_view entree;
    std::string_view texte;
  };
  const Cas cas[] = {
      {"Bash", R"({"description":"d","command":"ls"})", "ls"},
      {"Edit", R"({"notebook_path":"/n","file_path":"/f"})", "/f"},
      {"Edit", R"({"file_path":3,"notebook_path":"/n"})", "/n"},
      {"WebFetch", R"({"url":"https://x","prompt":"p"})", "https://x"},
      {"Autre", R"({"zeta":"z","alpha":"a","beta":1})", "a"},
      {"Autre", R"({"b":"premier","a":5,"b":"second"})", "premier"},
      {"Autre", R"({"a":1})", ""},
      {"Bash", R"({"command":1,"zz":"repli"})", "repli"},
  };
  for (const auto& c : cas) {
    auto v = donnees::lire_valeur_octets(c.entree);
    EXPECT_EQ(texte_de_demande(c.outil, *v), c.texte) << c.entree;
  }
}

TEST(TexteDeDemande, ResumeEtDetailCoupes) {
  EXPECT_EQ(resume_du_texte("\n\nsecond\ntroisième"), "second");
  const std::string long_texte(170, 'e');
  EXPECT_EQ(resume_du_texte(long_texte), std::string(159, 'e') + "…");
  // A combining accent belongs to its letter: 160 letters with accents fit.
  std::string accentue;
  for (int i = 0; i < 160; ++i) accentue += "e\xCC\x81";
  EXPECT_EQ(resume_du_texte(accentue), accentue);

  EXPECT_EQ(detail_du_texte(std::string(2000, 'x')), std::string(2000, 'x'));
  EXPECT_EQ(detail_du_texte(std::string(2000, 'x') + "abc"),
            std::string(2000, 'x') + "\n… texte coupé : encore 3 caractères");
  EXPECT_EQ(detail_du_texte(std::string(2000, 'x') + "a\nb\n"),
            std::string(2000, 'x') + "\n… texte coupé : encore 2 lignes");
}

TEST(LigneDeDecision, Formes) {
  EXPECT_EQ(ligne_de_decision(true, std::nullopt), "{\"behavior\":\"deny\"}\n");
  EXPECT_EQ(ligne_de_decision(false, std::nullopt), "{\"behavior\":\"allow\"}\n");
  auto s = donnees::lire_valeur_octets(R"([{"type":"addRules","rules":[{"toolName":"Bash","ruleContent":"rm -r /tmp/x"}],"n":1.0}])");
  // Refused: the suggestions are not passed on.
  EXPECT_EQ(ligne_de_decision(true, *s), "{\"behavior\":\"deny\"}\n");
  EXPECT_EQ(ligne_de_decision(false, *s),
            R"({"behavior":"allow","updatedPermissions":[{"type":"addRules","rules":[{"toolName":"Bash","ruleContent":"rm -r /tmp/x"}],"n":1}]})"
            "\n");
}

}  // namespace
}  // namespace orvath::coeur::claude_code
