// Reading transcripts: the bounded line reader at both ends, the
// conversation entries, the user's words, tool summaries, timestamps, the
// last answer of a transcript, and a 100 MB transcript read without
// loading it whole.

#include "coeur/app/claude_code/transcription.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/soutien/dossier_temporaire.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "protocole/aleatoire.hpp"

namespace orvath::coeur::claude_code {
namespace {

using donnees::Valeur;

Valeur json(std::string_view texte) {
  auto v = donnees::lire_valeur_octets(texte);
  EXPECT_TRUE(v.has_value()) << texte;
  return v ? std::move(*v) : Valeur();
}

// The "n" member of each line read, to tell which lines came back.
std::vector<std::int64_t> numeros(const std::vector<Valeur>& lignes) {
  std::vector<std::int64_t> r;
  for (const Valeur& l : lignes) {
    const Valeur* n = membre(l, "n");
    r.push_back(n != nullptr && n->est_nombre() ? n->nombre().entier() : -1);
  }
  return r;
}

TEST(LignesDeTranscription, LimiteDepuisLaFin) {
  orvath::essais::DossierTemporaire d;
  // Three lines of 8 bytes each: {"n":1}\n
  const std::string contenu = "{\"n\":1}\n{\"n\":2}\n{\"n\":3}\n";
  const std::string f = d.ecrire("t.jsonl", contenu);
  EXPECT_EQ(numeros(lire_lignes_jsonl(f, true, contenu.size())), (std::vector<std::int64_t>{1, 2, 3}));
  // One byte short: the first line is dropped although the cut falls on a
  // line start.
  EXPECT_EQ(numeros(lire_lignes_jsonl(f, true, contenu.size() - 1)), (std::vector<std::int64_t>{2, 3}));
  // Starting exactly on the second line's start, that line is dropped too.
  EXPECT_EQ(numeros(lire_lignes_jsonl(f, true, 16)), (std::vector<std::int64_t>{3}));
  EXPECT_EQ(numeros(lire_lignes_jsonl(f, true, 12)), (std::vector<std::int64_t>{3}));
  EXPECT_TRUE(lire_lignes_jsonl(d / "absent.jsonl", true, 100).empty());
}

TEST(LignesDeTranscription, LimiteDepuisLeDebut) {
  orvath::essais::DossierTemporaire d;
  const std::string f = d.ecrire("t.jsonl", "{\"n\":1}\n{\"n\":2}\n{\"n\":3}");
  // The first 16 bytes end with a line feed: both lines kept.
  EXPECT_EQ(numeros(lire_lignes_jsonl(f, false, 16)), (std::vector<std::int64_t>{1, 2}));
  // They end inside the second line: it is dropped.
  EXPECT_EQ(numeros(lire_lignes_jsonl(f, false, 12)), (std::vector<std::int64_t>{1}));
  // The whole file, its last line without a line feed.
  EXPECT_EQ(numeros(lire_lignes_jsonl(f, false, 1000)), (std::vector<std::int64_t>{1, 2, 3}));
}

TEST(LignesDeTranscription, LignesIllisiblesPasseesSousSilence) {
  orvath::essais::DossierTemporaire d;
  const std::string f = d.ecrire("t.jsonl",
                                  "{\"n\":1}\r\n"
                                  "\n"
                                  "   \n"
                                  "[1,2]\n"
                                  "42\n"
                                  "\"texte\"\n"
                                  "{\"n\":2, \"coupé\": \n"
                                  "{\"n\":3}   \n"
                                  "\xFF{\"n\":9}\n"
                                  "{\"n\":4}");
  EXPECT_EQ(numeros(lire_lignes_jsonl(f, false, 1 << 20)), (std::vector<std::int64_t>{1, 3, 4}));
}

// A fixed random source so that ids drawn for lines without "uuid" are
// known.
class SourceFixe : public protocole::SourceAleatoire {
 public:
  void remplir(std::span<std::uint8_t> sortie) override {
    for (auto& o : sortie) o = 0xAB;
  }
};

// One entry as a line of text: kind, id, text, then the date and the
// error flag when present.
std::string resume(const EntreeConversation& e) {
  const auto date = [](const std::optional<double>& d) { return d ? " @" + std::to_string(static_cast<long long>(*d)) : std::string(); };
  if (auto* u = std::get_if<EntreeUtilisateur>(&e)) return "utilisateur " + u->id + " «" + u->texte + "»" + date(u->date);
  if (auto* c = std::get_if<EntreeClaude>(&e)) return "claude " + c->id + " «" + c->texte + "»" + date(c->date);
  if (auto* o = std::get_if<EntreeOutil>(&e)) return "outil " + o->id + " " + o->nom + " «" + o->detail + "»";
  const auto& x = std::get<EntreeResultat>(e);
  return "resultat " + x.id + " «" + x.texte + "»" + (x.erreur ? " !" : "");
}

std::vector<std::string> resumer(const std::vector<EntreeConversation>& entrees) {
  std::vector<std::string> r;
  for (const auto& e : entrees) r.push_back(resume(e));
  return r;
}

std::vector<std::string> entrees_de(std::string_view ligne) {
  const Valeur v = json(ligne);
  return resumer(entrees_de_conversation(std::span(&v, 1)));
}

TEST(EntreesDeConversation, LignesUtilisateur) {
  const struct {
    std::string ligne;
    std::vector<std::string> attendu;
  } cas[] = {
      {R"({"type":"user","uuid":"u1","message":{"content":"  Bonjour \n"}})", {"utilisateur u1 «Bonjour»"}},
      {R"({"type":"user","uuid":"u1","isMeta":true,"message":{"content":"caché"}})", {}},
      {R"({"type":"user","uuid":"u1","isSidechain":true,"message":{"content":"à côté"}})", {}},
      {R"({"type":"user","uuid":"u1","isMeta":"oui","message":{"content":"vu"}})", {"utilisateur u1 «vu»"}},
      {R"({"type":"user","uuid":"u1","message":{"content":" <command-name>x</command-name>"}})", {}},
      {R"({"type":"user","uuid":"u1","message":{"content":"[Request interrupted by user]"}})", {}},
      {R"({"type":"user","uuid":"u1","message":{"content":[{"type":"text","text":"a"},{"type":"image"},{"type":"text","text":"b"}]}})",
       {"utilisateur u1 «a\nb»"}},
      {R"({"type":"user","uuid":"u1","isCompactSummary":true,"message":{"content":[{"type":"text","text":"résumé"},
          {"type":"tool_result","content":"sortie","is_error":false}]}})",
       {"resultat u1#1 «sortie»"}},
      {R"({"type":"user","uuid":"u1","message":{"content":[{"type":"tool_result","content":[{"type":"text","text":"x"},{"type":"image"},{"type":"text","text":"y"}],"is_error":true},
          {"type":"tool_result","content":[{"type":"text","text":"x"},"brut"]},{"type":"tool_result","content":7}]}})",
       {"resultat u1#0 «x\ny» !", "resultat u1#1 «»", "resultat u1#2 «»"}},
      {R"({"type":"user","uuid":"u1","message":{"content":[{"type":"tool_result","content":"a"}, 3]}})", {}},
      {R"({"type":"user","uuid":"u1","message":"texte"})", {}},
      {R"({"type":"system","uuid":"u1","message":{"content":"x"}})", {}},
  };
  for (const auto& c : cas) EXPECT_EQ(entrees_de(c.ligne), c.attendu) << c.ligne;
}

TEST(EntreesDeConversation, LignesAssistant) {
  const struct {
    std::string ligne;
    std::vector<std::string> attendu;
  } cas[] = {
      {R"({"type":"assistant","uuid":"a1","message":{"content":"un texte"}})", {}},
      {R"({"type":"assistant","uuid":"a1","message":{"content":[{"type":"text","text":"   "}]}})", {}},
      {R"({"type":"assistant","uuid":"a1","message":{"content":[{"type":"text","text":"  espacé "}]}})",
       {"claude a1#0 «  espacé »"}},
      {R"({"type":"assistant","uuid":"a1","message":{"content":["brut"]}})", {}},
      {R"({"type":"assistant","uuid":"a1","message":{"content":[{"type":"thinking","thinking":"…"},{"type":"text","text":"Voilà"},
          {"type":"tool_use","name":"Bash","input":{"command":"\n\nls -la\npwd"}}]}})",
       {"claude a1#1 «Voilà»", "outil a1#2 Bash «ls -la»"}},
      {R"({"type":"assistant","uuid":"a1","message":{"content":[{"type":"tool_use","input":{"path":"x"}},{"type":"tool_use","name":"","input":"y"}]}})",
       {"outil a1#0 outil «x»", "outil a1#1  «»"}},
  };
  for (const auto& c : cas) EXPECT_EQ(entrees_de(c.ligne), c.attendu) << c.ligne;
}

TEST(EntreesDeConversation, DatesEtIdentifiantsTires) {
  SourceFixe source;
  protocole::SourceAleatoireRemplacee remplacee(source);
  const auto r = entrees_de(
      R"({"type":"assistant","timestamp":"2025-01-02T03:04:05Z","message":{"content":[{"type":"text","text":"a"},{"type":"tool_use","name":"X"}]}})");
  // Version 4 and the variant bits set on the drawn bytes; tool uses carry
  // no date.
  EXPECT_EQ(r, (std::vector<std::string>{"claude ABABABAB-ABAB-4BAB-ABAB-ABABABABABAB#0 «a» @1735787045",
                                         "outil ABABABAB-ABAB-4BAB-ABAB-ABABABABABAB#1 X «»"}));
}

TEST(DetailDOutil, PremiereCleAvecUnTexte) {
  const struct {
    std::string entree;
    std::string attendu;
  } cas[] = {
      {R"({"command":"\n\nls -la\npwd"})", "ls -la"},
      {R"({"description":"","prompt":"Cherche\nencore"})", "Cherche"},
      {R"({"file_path":3,"command":"make"})", "make"},
      {R"({"subject":"s","file_path":"/a/b"})", "/a/b"},
      {R"({"autre":"x"})", ""},
      {R"({"command":"\n\n"})", "\n\n"},
      {R"({"command":"a\r\nb"})", "a\r"},
  };
  for (const auto& c : cas) EXPECT_EQ(detail_d_outil(json(c.entree)), c.attendu) << c.entree;
  EXPECT_EQ(detail_d_outil(json("{\"url\":\"" + std::string(300, 'u') + "\"}")), std::string(200, 'u'));
}

TEST(Horodatage, FormesAccepteesEtRefusees) {
  const double base = 1735787045.0;  // 2025-01-02T03:04:05Z
  const struct {
    std::string texte;
    std::optional<double> attendu;
  } cas[] = {
      {"2025-01-02T03:04:05Z", base},
      {"2025-01-02T05:04:05.5+02:00", base + 0.5},
      {"2025-01-02T01:04:05.25-02:00", base + 0.25},
      {"2025-01-02T23:59:60Z", 1735862400.0},
      {"2025-02-30T00:00:00Z", 1740873600.0},  // runs on to March 2
      {"2025-01-02T03:04:05", std::nullopt},
      {"2025-01-02T03:04:05+0200", std::nullopt},
      {"2025-13-02T03:04:05Z", std::nullopt},
      {"2025-01-02T03:04:05.Z", std::nullopt},
      {"2025-01-02T24:00:00Z", std::nullopt},
      {"2025-01-32T00:00:00Z", std::nullopt},
      {"2025-01-02 03:04:05Z", std::nullopt},
      {"2025-01-02T03:04:05Zx", std::nullopt},
      {"2025-01-02T03:04:+5Z", std::nullopt},
      {"1969-12-31T23:59:59Z", -1.0},
  };
  for (const auto& c : cas) EXPECT_EQ(lire_horodatage(c.texte), c.attendu) << c.texte;
}

std::string ligne_assistant(std::string_view contenu, bool a_cote = false) {
  return std::string(R"({"type":"assistant",)") + (a_cote ? R"("isSidechain":true,)" : "") + R"("message":{"content":)" +
         std::string(contenu) + "}}\n";
}

TEST(DernierTexteAssistant, DerniereReponseAvecDesMots) {
  orvath::essais::DossierTemporaire d;
  const struct {
    std::string contenu;
    std::optional<std::string> attendu;
  } cas[] = {
      {ligne_assistant(R"([{"type":"text","text":"Voilà.\n"}])"), "Voilà."},
      {ligne_assistant(R"([{"type":"text","text":"avant"}])") + ligne_assistant(R"([{"type":"tool_use","name":"X"}])"),
       "avant"},
      {ligne_assistant(R"("principal")") + ligne_assistant(R"("à côté")", true), "principal"},
      {ligne_assistant(R"([{"type":"text","text":"A"},{"type":"text","text":"B"}])"), "A\nB"},
      {ligne_assistant(R"("tôt")") + ligne_assistant(R"("   ")") + ligne_assistant(R"([{"type":"text","text":"x"},"brut"])"),
       "tôt"},
      {ligne_assistant(R"("x")") + "{\"type\":\"user\",\"message\":{\"content\":\"assistant\"}}\n", "x"},
      {"{\"type\":\"user\"}\n", std::nullopt},
  };
  for (const auto& c : cas) {
    const std::string f = d.ecrire("t.jsonl", c.contenu);
    EXPECT_EQ(dernier_texte_assistant(f), c.attendu) << c.contenu;
  }
  EXPECT_EQ(dernier_texte_assistant(d / "absent.jsonl"), std::nullopt);
}

TEST(DernierTexteAssistant, SeulementLeDernierMegaoctet) {
  orvath::essais::DossierTemporaire d;
  std::string contenu = ligne_assistant(R"("ancien")");
  const std::string remplissage = "{\"type\":\"user\",\"message\":{\"content\":\"" + std::string(1000, 'r') + "\"}}\n";
  while (contenu.size() < 3'000'000) contenu += remplissage;
  const std::string f = d.ecrire("t.jsonl", contenu);
  EXPECT_EQ(dernier_texte_assistant(f), std::nullopt);
}

// Bytes that the calling process has read through read(2) so far.
std::uint64_t octets_lus() {
  std::ifstream io("/proc/self/io");
  std::string cle;
  std::uint64_t valeur = 0;
  while (io >> cle >> valeur) {
    if (cle == "rchar:") return valeur;
  }
  return 0;
}

TEST(GrandeTranscription, CentMegaoctetsLusParLesBouts) {
  if (octets_lus() == 0) GTEST_SKIP() << "/proc/self/io illisible : mesure des lectures impossible";
  orvath::essais::DossierTemporaire d;
  const std::string chemin = d / "grande.jsonl";
  {
    std::ofstream f(chemin, std::ios::binary);
    f << R"({"type":"user","uuid":"debut","cwd":"/home/u/app","message":{"content":"Première demande"}})" << "\n";
  }
  // A sparse middle: 100 MB of file without a byte on disk.
  constexpr std::uint64_t taille = 100ull << 20;
  ASSERT_EQ(::truncate(chemin.c_str(), static_cast<off_t>(taille)), 0);
  {
    std::ofstream f(chemin, std::ios::binary | std::ios::app);
    f << "\n" << R"({"type":"user","uuid":"u9","message":{"content":"Dernière demande"}})" << "\n"
      << ligne_assistant(R"([{"type":"text","text":"Réponse finale"}])");
  }

  const std::uint64_t avant = octets_lus();
  const ConversationLue lue = lire_conversation(chemin, 4'194'304);
  const auto tete = lire_lignes_jsonl(chemin, false, 262'144);
  const auto texte = dernier_texte_assistant(chemin);
  const std::uint64_t lus = octets_lus() - avant;

  EXPECT_TRUE(lue.tronquee);
  ASSERT_EQ(lue.entrees.size(), 2u);
  EXPECT_EQ(std::get<EntreeUtilisateur>(lue.entrees[0]).texte, "Dernière demande");
  EXPECT_EQ(std::get<EntreeClaude>(lue.entrees[1]).texte, "Réponse finale");
  ASSERT_EQ(tete.size(), 1u);
  EXPECT_EQ(membre_texte(tete[0], "uuid"), "debut");
  EXPECT_EQ(texte, "Réponse finale");
  // 4 MiB + 256 KiB + 1 MB at most, far below the file's 100 MB.
  EXPECT_LT(lus, 6'000'000u);
}

}  // namespace
}  // namespace orvath::coeur::claude_code
