// The sessions dispatcher: its four requests driven to their answers on a
// runtime of the test's thread, their argument errors, and the archive's
// caches kept between two scans. The hook intake is the service's; here it
// answers what the test prepared.

#include "coeur/app/claude_code/pont_sessions.hpp"
#include "coeur/app/claude_code/traitant_sessions.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/soutien/dossier_temporaire.hpp"
#include "coeur/app/claude_code/tests/execution_de_tache.hpp"

namespace orvath::coeur::claude_code {
namespace {

namespace fs = std::filesystem;

class ServiceDEssai final : public ServiceDesSessions {
 public:
  std::string maison;
  CachesDeLArchive caches;
  int remplacements = 0;
  SuiteDeRequete suite;
  std::vector<std::string> lignes;
  OptionsDeDecouverte decouverte;

  std::string dossier_personnel() override { return maison; }
  CachesDeLArchive caches_de_l_archive() override { return caches; }
  void remplacer_caches_de_l_archive(CachesDeLArchive c) override {
    caches = std::move(c);
    ++remplacements;
  }
  boost::asio::awaitable<SuiteDeRequete> recevoir_requete_crochet(std::string ligne) override {
    lignes.push_back(std::move(ligne));
    co_return suite;
  }
  OptionsDeDecouverte options_de_decouverte() override { return decouverte; }
};

class PontDesSessions : public testing::Test {
 protected:
  void SetUp() override { service_->maison = racine_.dossier("maison"); }

  // The answer as compact JSON text, or "erreur: " and its text.
  std::string demander(std::string_view nom, std::string_view arguments) {
    auto tache = filtre_pont_claude_sessions(service_, nom, arguments);
    if (!tache) return "(pas pour ce filtre)";
    const ReponseDesSessions r = essais::mener_a_terme(std::move(*tache));
    if (!r) return "erreur: " + r.error();
    return donnees::ecrire_json_compact(*r);
  }

  orvath::essais::DossierTemporaire racine_;
  std::shared_ptr<ServiceDEssai> service_ = std::make_shared<ServiceDEssai>();
};

TEST_F(PontDesSessions, NomsServis) {
  EXPECT_EQ(demander("claude.etat", "{}"), "(pas pour ce filtre)");
  EXPECT_EQ(demander("claude.recevoi", "{}"), "(pas pour ce filtre)");
  EXPECT_EQ(demander("claude.projetsx", "{}"), "(pas pour ce filtre)");
}

TEST_F(PontDesSessions, Recevoir) {
  const struct {
    SuiteDeRequete suite;
    std::string reponse;
  } cas[] = {
      {SuiteDeRequete::rien(), "{}"},
      {SuiteDeRequete::ligne("{\"behavior\":\"allow\"}\n"), R"({"reponse":"{\"behavior\":\"allow\"}\n"})"},
      {SuiteDeRequete::attendre("0A1B2C3D-0000-4000-8000-000000000001"),
       R"({"attendre":"0A1B2C3D-0000-4000-8000-000000000001"})"},
  };
  for (const auto& c : cas) {
    service_->suite = c.suite;
    EXPECT_EQ(demander("claude.recevoir", R"({"ligne":"{\"event\":{}}","ligne":"seconde","autre":1})"), c.reponse);
  }
  EXPECT_EQ(service_->lignes, (std::vector<std::string>(3, "{\"event\":{}}")));

  EXPECT_EQ(demander("claude.recevoir", ""), "erreur: Les données reçues ne se lisent pas : missing field `ligne`");
  EXPECT_EQ(demander("claude.recevoir", "[]"),
            "erreur: Les données reçues ne se lisent pas : un objet attendu, une liste trouvé");
  EXPECT_EQ(demander("claude.recevoir", R"({"ligne":3})"),
            "erreur: Les données reçues ne se lisent pas : un texte attendu, un nombre trouvé");
  EXPECT_EQ(service_->lignes.size(), 3u);
}

TEST_F(PontDesSessions, Conversation) {
  const std::string transcript = racine_.ecrire(
      "maison/.claude/projects/p/s.jsonl",
      R"({"type":"user","uuid":"u1","timestamp":"2025-01-02T03:04:05Z","message":{"content":"Bonjour"}})" "\n"
      R"({"type":"assistant","uuid":"a1","message":{"content":[{"type":"text","text":"Salut"},{"type":"tool_use","name":"Read","input":{"file_path":"/x"}}]}})" "\n"
      R"({"type":"user","uuid":"u2","message":{"content":[{"type":"tool_result","content":"ok","is_error":false}]}})" "\n");
  const std::string arguments = "{\"fichier\":\"" + transcript + "\"}";
  EXPECT_EQ(demander("claude.conversation", arguments),
            R"({"entrees":[{"genre":"utilisateur","id":"u1","texte":"Bonjour","date":1735787045000.0},)"
            R"({"genre":"claude","id":"a1#0","texte":"Salut"},{"genre":"outil","id":"a1#1","nom":"Read","detail":"/x"},)"
            R"({"genre":"resultat","id":"u2#0","texte":"ok","erreur":false}],"tronquee":false})");
  // A limit that cuts the file: the first line falls off.
  EXPECT_EQ(demander("claude.conversation", "{\"fichier\":\"" + transcript + "\",\"octets\":200}"),
            R"({"entrees":[{"genre":"resultat","id":"u2#0","texte":"ok","erreur":false}],"tronquee":true})");

  const std::string maison = service_->maison;
  for (const std::string& refuse : {maison + "/.claude/projects/p/s.json", maison + "/.claude/../s.jsonl",
                                    (racine_ / "ailleurs/.claude/s.jsonl").string(), std::string("relatif/.claude/s.jsonl")}) {
    EXPECT_EQ(demander("claude.conversation", "{\"fichier\":\"" + refuse + "\"}"), "erreur: Fichier refusé.") << refuse;
  }
  EXPECT_EQ(demander("claude.conversation", "{}"),
            "erreur: Les données reçues ne se lisent pas : missing field `fichier`");
  EXPECT_EQ(demander("claude.conversation", "{\"fichier\":\"" + transcript + "\",\"octets\":-1}"),
            "erreur: Les données reçues ne se lisent pas : Entier(-1) n'est pas un entier positif");
  // A missing transcript inside the folder: an empty conversation.
  EXPECT_EQ(demander("claude.conversation", "{\"fichier\":\"" + maison + "/.claude/x.jsonl\"}"),
            R"({"entrees":[],"tronquee":false})");
}

TEST_F(PontDesSessions, ConversationLimiteParDefaut) {
  std::string contenu = R"({"type":"user","uuid":"premier","message":{"content":"tout début"}})" "\n";
  const std::string remplissage = "{\"type\":\"progress\",\"x\":\"" + std::string(1000, 'x') + "\"}\n";
  while (contenu.size() < 4'194'304 + 10'000) contenu += remplissage;
  contenu += R"({"type":"user","uuid":"dernier","message":{"content":"fin"}})" "\n";
  const std::string transcript = racine_.ecrire("maison/.claude/projects/p/long.jsonl", contenu);
  EXPECT_EQ(demander("claude.conversation", "{\"fichier\":\"" + transcript + "\",\"octets\":null}"),
            R"({"entrees":[{"genre":"utilisateur","id":"dernier","texte":"fin"}],"tronquee":true})");
}

TEST_F(PontDesSessions, ArchiveEtSesCaches) {
  const std::string a = racine_.ecrire("maison/.claude/projects/-app/a.jsonl",
                                        R"({"cwd":"/home/u/app","gitBranch":"main","type":"user","message":{"content":"Titre A"},"timestamp":"2025-01-02T03:04:05Z"})" "\n");
  racine_.ecrire("maison/.claude/projects/-app/b.jsonl",
                  R"({"cwd":"/home/u/app/.claude/worktrees/essai","type":"custom-title","customTitle":"B"})" "\n");
  const timeval t[2] = {{0, 0}, {0, 0}};
  ::utimes((service_->maison + "/.claude/projects/-app/b.jsonl").c_str(), t);

  const std::string attendu =
      "[{\"chemin\":\"/home/u/app\",\"nom\":\"app\",\"sessions\":["
      "{\"id\":\"a\",\"fichier\":\"" + a + "\",\"cwd\":\"/home/u/app\",\"projet\":\"/home/u/app\",\"branche\":\"main\","
      "\"titre\":\"Titre A\",\"date\":1735787045000.0,\"taille\":" + std::to_string(fs::file_size(a)) + "},"
      "{\"id\":\"b\",\"fichier\":\"" + service_->maison + "/.claude/projects/-app/b.jsonl\","
      "\"cwd\":\"/home/u/app/.claude/worktrees/essai\",\"projet\":\"/home/u/app\",\"copie\":\"essai\","
      "\"titre\":\"B\",\"date\":0.0,\"taille\":" + std::to_string(fs::file_size(service_->maison + "/.claude/projects/-app/b.jsonl")) + "}]}]";
  EXPECT_EQ(demander("claude.archive", ""), attendu);
  EXPECT_EQ(service_->remplacements, 1);
  EXPECT_EQ(service_->caches.resumes_connus.size(), 2u);

  // Same length, other content: the kept summary answers.
  const std::string premier = R"({"cwd":"/home/u/app","gitBranch":"main","type":"user","message":{"content":"Titre A"},"timestamp":"2025-01-02T03:04:05Z"})";
  std::string autre = premier;
  autre.replace(autre.find("Titre A"), 7, "Titre Z");
  racine_.ecrire("maison/.claude/projects/-app/a.jsonl", autre + "\n");
  EXPECT_EQ(demander("claude.archive", "{\"ignoré\":1}"), attendu);
  EXPECT_EQ(service_->remplacements, 2);
}

TEST_F(PontDesSessions, ArchiveVideEtDateInconnue) {
  EXPECT_EQ(demander("claude.archive", ""), "[]");
  SessionArchivee s;
  s.id = "x";
  s.fichier = service_->maison + "/.claude/projects/p/x.jsonl";
  s.cwd = s.projet = "/p";
  s.titre = "Session sans titre";
  s.taille = 3;
  racine_.ecrire("maison/.claude/projects/p/x.jsonl", "abc");
  service_->caches.resumes_connus[s.fichier] = s;
  EXPECT_EQ(demander("claude.archive", ""),
            "[{\"chemin\":\"/p\",\"nom\":\"p\",\"sessions\":[{\"id\":\"x\",\"fichier\":\"" + s.fichier +
                "\",\"cwd\":\"/p\",\"projet\":\"/p\",\"titre\":\"Session sans titre\",\"date\":-62135769600000.0,"
                "\"taille\":3}]}]");
}

TEST_F(PontDesSessions, Projets) {
  const std::string trace = racine_ / "trace";
  service_->decouverte.git.programme = racine_.ecrire("git", "#!/bin/sh\npwd >> '" + trace + "'\n");
  fs::permissions(*service_->decouverte.git.programme, fs::perms::owner_all);
  for (int i = 0; i < 3; ++i) {
    const std::string d = "maison/code/p" + std::to_string(i);
    racine_.dossier(d + "/.git");
    const timeval t[2] = {{1'700'000'000 + i, 0}, {1'700'000'000 + i, 0}};
    ::utimes(racine_.ecrire(d + "/.git/index", "i").c_str(), t);
  }
  const std::string maison = service_->maison;
  const auto projet = [&](int i) {
    return "{\"chemin\":\"" + maison + "/code/p" + std::to_string(i) + "\",\"nom\":\"p" + std::to_string(i) +
           "\",\"avance\":0,\"retard\":0,\"modifies\":0,\"prets\":0,\"nonSuivis\":0,\"conflits\":0,\"sujet\":\"\"}";
  };
  EXPECT_EQ(demander("claude.projets", "{\"limite\":2}"), "[" + projet(2) + "," + projet(1) + "]");
  // Arguments that do not read: the defaults.
  for (const char* arguments : {"[]", "{\"limite\":-3}", "{\"limite\":\"2\"}", "{\"extra\":[\"a\",3]}", "x"}) {
    EXPECT_EQ(demander("claude.projets", arguments), "[" + projet(2) + "," + projet(1) + "," + projet(0) + "]")
        << arguments;
  }
  EXPECT_EQ(demander("claude.projets", "{\"limite\":0,\"limite\":6}"), "[]");
}

TEST_F(PontDesSessions, TraitantDuPont) {
  int acces = 0;
  const pont::TraitantDeFamille traitant = traitant_des_sessions([&](ContexteDuMaitre&) {
    ++acces;
    return std::static_pointer_cast<ServiceDesSessions>(service_);
  });
  const auto demander_au_pont = [&](std::string nom, std::string arguments) {
    return essais::mener_a_terme(traitant(ContexteDuMaitre{}, pont::RequeteDePont{std::move(nom), std::move(arguments)}));
  };
  EXPECT_EQ(demander_au_pont("claude.etat", "{}"), pont::ReponseDePont::suivant());
  EXPECT_EQ(demander_au_pont("claude.decider", "{}"), pont::ReponseDePont::suivant());
  EXPECT_EQ(acces, 0);

  service_->suite = SuiteDeRequete::ligne("{}\n");
  EXPECT_EQ(demander_au_pont("claude.recevoir", R"({"ligne":"x"})"), pont::ReponseDePont::reponse(R"({"reponse":"{}\n"})"));
  EXPECT_EQ(demander_au_pont("claude.conversation", R"({"fichier":"/etc/passwd"})"),
            pont::ReponseDePont::erreur("Fichier refusé."));
  racine_.ecrire("maison/.claude/projects/p/s.jsonl", R"({"cwd":"/a/b"})");
  const auto archive = demander_au_pont("claude.archive", "{}");
  ASSERT_TRUE(archive.est_reponse());
  EXPECT_TRUE(archive.comme_reponse()->texte.starts_with(R"([{"chemin":"\/a\/b","nom":"b","sessions":[{"id":"s",)"))
      << archive.comme_reponse()->texte;
  EXPECT_TRUE(archive.comme_reponse()->sujets.empty());
  EXPECT_EQ(acces, 3);
}

}  // namespace
}  // namespace orvath::coeur::claude_code
