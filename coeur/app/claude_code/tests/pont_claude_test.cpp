// The coding-agent requests of the screens: names, argument reading and
// the answers of the small operations.

#include "coeur/app/claude_code/pont_claude.hpp"

#include <gtest/gtest.h>

#include "coeur/app/claude_code/tests/service_d_essai.hpp"

namespace orvath::coeur::claude_code {
namespace {

class PontClaude : public ::testing::Test {
 protected:
  pont::ReponseDePont appeler(std::string_view nom, std::string_view arguments = "") {
    return filtre_pont_claude(*s.service, nom, arguments, 0);
  }
  std::string texte(std::string_view nom, std::string_view arguments = "") {
    auto r = appeler(nom, arguments);
    if (r.comme_erreur()) return "erreur: " + r.comme_erreur()->texte;
    if (r.comme_reponse()) return r.comme_reponse()->texte;
    return "suivant";
  }
  essais::ServiceDEssai s;
};

TEST_F(PontClaude, NomsServis) {
  for (std::string_view nom : {"claude.etats", "Claude.etat", "claude.recevoir", "claude.projets", "claude.jeton.Etat"}) {
    EXPECT_TRUE(appeler(nom).est_suivant()) << nom;
  }
  EXPECT_TRUE(appeler("claude.durees").est_reponse());
}

TEST_F(PontClaude, LectureDesArguments) {
  const std::pair<std::string_view, std::string_view> cas[] = {
      {"", "erreur: missing field `oui`"},
      {R"({"oui":1})", "erreur: un booléen attendu, un nombre trouvé"},
      {"[]", "erreur: un objet attendu, une liste trouvé"},
      {"{", "erreur: Les données reçues ne se lisent pas : "},
      {R"({"oui":true,"oui":false})", "{}"},
      {R"({"oui":false,"autre":3})", "{}"},
  };
  for (const auto& [arguments, attendu] : cas) {
    EXPECT_TRUE(texte("claude.son", arguments).starts_with(attendu)) << arguments << " → " << texte("claude.son", arguments);
  }
  EXPECT_FALSE(s.reglages->valeurs.at(std::string(reglage_son)).booleen());
  EXPECT_EQ(appeler("claude.son", R"({"oui":true})").comme_reponse()->sujets, std::vector<std::string>{"claude"});
  EXPECT_TRUE(texte("claude.etat").ends_with(R"("son":true})"));
}

TEST_F(PontClaude, DecisionParLesEcrans) {
  auto r = s.service->enregistrer_demande_autorisation(
      essais::evenement(R"({"session_id":"a","hook_event_name":"PermissionRequest","tool_name":"Read","tool_input":{"file_path":"x"}})"),
      std::nullopt, std::nullopt);
  const std::string id = "00000000-0000-4000-8000-000000000001";
  EXPECT_EQ(texte("claude.decider", R"({"id":")" + id + R"(","decision":{"toujours":null,"x":1}})"),
            "erreur: une valeur d'énumération attendu, un objet trouvé");
  EXPECT_EQ(texte("claude.decider", R"({"id":")" + id + R"(","decision":"peut-être"})"),
            "erreur: unknown variant `peut-être`, expected one of `autoriser`, `toujours`, `refuser`");
  EXPECT_EQ(texte("claude.decider", R"({"id":"zz","decision":"refuser"})"), "erreur: UUID invalide : zz");
  // Too soon: answered {} without the topic.
  auto tot = appeler("claude.decider", R"({"id":")" + id + R"(","decision":"refuser"})");
  EXPECT_TRUE(tot.comme_reponse()->sujets.empty());
  s.temps += 1;
  auto prise = appeler("claude.decider", R"({"id":")" + id + R"(","decision":{"toujours":42}})");
  EXPECT_EQ(prise.comme_reponse()->texte, "{}");
  EXPECT_EQ(prise.comme_reponse()->sujets, std::vector<std::string>{"claude"});
  const std::string file = R"([{"id":")" + id + R"(","ligne":"{\"behavior\":\"allow\"}\n"}])";
  EXPECT_EQ(texte("claude.reponses"), file);
  // The screens see the queue but cannot take a reply meant for the hook
  // connection: only the delivery takes it.
  EXPECT_EQ(texte("claude.reponses"), file);
  EXPECT_EQ(s.service->prendre_reponses().size(), 1u);
  EXPECT_EQ(texte("claude.reponses"), "[]");
  EXPECT_NE(texte("claude.historique").find(R"("issue":"allowed")"), std::string::npos);
  EXPECT_EQ(texte("claude.effacerHistorique"), "{}");
  EXPECT_EQ(texte("claude.historique"), "[]");
  (void)r;
}

TEST_F(PontClaude, DureesEtAutomatique) {
  EXPECT_EQ(texte("claude.durees"),
            R"([{"libelle":"15 minutes","secondes":900},{"libelle":"1 heure","secondes":3600},)"
            R"({"libelle":"4 heures","secondes":14400},{"libelle":"8 heures","secondes":28800},)"
            R"({"libelle":"24 heures","secondes":86400}])");
  for (std::string_view secondes : {"900", "900.0", "18446744073709551615"}) {
    EXPECT_EQ(texte("claude.automatique", R"({"secondes":)" + std::string(secondes) + "}"), "{}");
    EXPECT_TRUE(s.service->automatique_active(s.temps));
  }
  EXPECT_EQ(texte("claude.automatique", R"({"secondes":"900"})"), "erreur: un nombre attendu, un texte trouvé");
  EXPECT_EQ(texte("claude.arreterAutomatique"), "{}");
  EXPECT_FALSE(s.service->automatique_active(s.temps));
}

TEST_F(PontClaude, Jeton) {
  EXPECT_EQ(texte("claude.jeton.etat"), R"({"refuse":false})");
  EXPECT_EQ(texte("claude.jeton.refuse"), "{}");
  EXPECT_EQ(texte("claude.jeton.etat"), R"({"refuse":true})");
  EXPECT_EQ(texte("claude.jeton"), R"({"jeton":null})");
}

TEST_F(PontClaude, SignauxLevesApresChaqueRequete) {
  EXPECT_FALSE(s.service->reveil_de_la_veille().leve());
  (void)appeler("claude.son", "{}");  // even on error
  EXPECT_TRUE(s.service->reveil_de_la_veille().leve());
  EXPECT_TRUE(s.service->reveil_de_livraison().leve());
}

}  // namespace
}  // namespace orvath::coeur::claude_code
