// The live state of the supervision under a clock the test moves: sessions
// kept from the agent's events, permission requests registered, decided,
// settled elsewhere and expired, the automatic approval, and the ticker.

#include "coeur/app/claude_code/service_claude.hpp"

#include <gtest/gtest.h>

#include "coeur/app/claude_code/tests/service_d_essai.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/uuid.hpp"

namespace orvath::coeur::claude_code {
namespace {

using essais::evenement;
using essais::id_numero;

class Service : public ::testing::Test {
 protected:
  // A permission request of `session` for `outil` with `entree`.
  ResultatDemande demander(std::string session, std::string outil, std::string entree,
                           std::optional<std::string> tool_use_id = std::nullopt,
                           std::optional<std::string> suggestions = std::nullopt) {
    std::string json = R"({"session_id":")" + session + R"(","hook_event_name":"PermissionRequest","cwd":")" +
                       s.projet() + R"(","tool_name":")" + outil + R"(","tool_input":)" + entree;
    if (tool_use_id) json += R"(,"tool_use_id":")" + *tool_use_id + "\"";
    json += "}";
    std::optional<donnees::Valeur> sugg;
    if (suggestions) sugg = *donnees::lire_valeur_octets(*suggestions);
    return s.service->enregistrer_demande_autorisation(evenement(json), std::nullopt, std::move(sugg));
  }

  void notifier(const std::string& json) { s.service->notifier_session_claude(evenement(json), std::nullopt); }

  std::vector<IssueDeDemande> issues() const {
    std::vector<IssueDeDemande> r;
    for (const auto& e : s.service->etat().historique) r.push_back(e.issue);
    return r;
  }

  essais::ServiceDEssai s;
};

TEST_F(Service, UneDemandeAttendEtCreeSaSession) {
  auto r = demander("a", "Read", R"({"file_path":"x.txt"})");
  ASSERT_EQ(r.genre, ResultatDemande::Genre::EnAttente);
  EXPECT_EQ(r.id, id_numero(1));
  ASSERT_EQ(s.etat().demandes.size(), 1u);
  EXPECT_EQ(s.etat().demandes[0].echeance, s.temps + 60);
  EXPECT_EQ(s.etat().sessions.at("a").etat, EtatDeSession::Attend);
  EXPECT_EQ(s.etat().sessions.at("a").outil, "Read : x.txt");
  EXPECT_TRUE(s.etat().marqueur.present);
  EXPECT_EQ(s.etat().marqueur.id, id_numero(1));
}

TEST_F(Service, DecisionSeulementPourLaDemandeCouranteEtApresSonDelai) {
  const auto a = demander("a", "Read", R"({"file_path":"a"})").id;
  const auto b = demander("a", "Read", R"({"file_path":"b"})").id;
  s.temps += 0.5;
  EXPECT_FALSE(s.service->decider_demande(a, Decision::Autoriser));
  s.temps += 0.125;
  EXPECT_FALSE(s.service->decider_demande(b, Decision::Autoriser));  // not current
  EXPECT_TRUE(s.service->decider_demande(a, Decision::Autoriser));
  // B is current from now: an immediate decision is ignored.
  EXPECT_EQ(s.etat().marqueur.id, b);
  EXPECT_EQ(s.etat().marqueur.depuis, s.temps);
  EXPECT_FALSE(s.service->decider_demande(b, Decision::Refuser));
  s.temps += 0.625;
  EXPECT_TRUE(s.service->decider_demande(b, Decision::Refuser));
  EXPECT_FALSE(s.etat().marqueur.present);
  const std::vector<ReponseEnAttente> attendues = {{a, "{\"behavior\":\"allow\"}\n"}, {b, "{\"behavior\":\"deny\"}\n"}};
  EXPECT_EQ(s.service->prendre_reponses(), attendues);
  EXPECT_TRUE(s.service->prendre_reponses().empty());
  EXPECT_EQ(issues(), (std::vector{IssueDeDemande::Allowed, IssueDeDemande::Denied}));
  EXPECT_EQ(s.etat().sessions.at("a").etat, EtatDeSession::Travaille);
}

TEST_F(Service, ToujoursGardeLesReglesProposees) {
  const std::string sugg = R"([{"type":"addRules","rules":[{"toolName":"Read"}]}])";
  const auto a = demander("a", "Read", R"({"file_path":"a"})", std::nullopt, sugg).id;
  const auto b = demander("a", "Read", R"({"file_path":"b"})").id;
  const auto c = demander("a", "Read", R"({"file_path":"c"})", std::nullopt, sugg).id;
  s.temps += 1;
  ASSERT_TRUE(s.service->decider_demande(a, Decision::Toujours));
  s.temps += 1;
  ASSERT_TRUE(s.service->decider_demande(b, Decision::Toujours));
  s.temps += 1;
  ASSERT_TRUE(s.service->decider_demande(c, Decision::Refuser));
  const auto reponses = s.service->prendre_reponses();
  ASSERT_EQ(reponses.size(), 3u);
  EXPECT_EQ(reponses[0].ligne, "{\"behavior\":\"allow\",\"updatedPermissions\":" + sugg + "}\n");
  EXPECT_EQ(reponses[1].ligne, "{\"behavior\":\"allow\"}\n");
  EXPECT_EQ(reponses[2].ligne, "{\"behavior\":\"deny\"}\n");
  const auto& h = s.etat().historique;
  EXPECT_EQ(h[0].raison, std::string(raison_toujours));
  EXPECT_EQ(h[1].raison, std::nullopt);
  EXPECT_EQ(h[2].raison, std::nullopt);
  EXPECT_TRUE(s.etat().suggestions.empty());
}

TEST_F(Service, CompilationApprouveeNoteLeDossierDeLaSession) {
  s.etat().memoire.chemins_modifies.insert(s.projet() + "/build");
  s.etat().memoire.chemins_modifies.insert("/ailleurs");
  const auto a = demander("a", "Bash", R"({"command":"cargo build && cargo test"})").id;
  s.temps += 1;
  ASSERT_TRUE(s.service->decider_demande(a, Decision::Autoriser));
  EXPECT_EQ(s.etat().memoire.dossiers_compiles.at("a"), (std::set<std::string, std::less<>>{s.projet()}));
  EXPECT_EQ(s.etat().memoire.chemins_modifies, (std::set<std::string, std::less<>>{"/ailleurs"}));
}

TEST_F(Service, ReglesAilleursParLAgent) {
  demander("a", "Read", R"({"file_path":"1"})", "t1");
  demander("b", "Read", R"({"file_path":"2"})", "t1");
  demander("a", "Read", R"({"file_path":"3"})");
  // A failure without id closes nothing; the tool use's end closes only
  // its own session's request.
  notifier(R"({"session_id":"a","hook_event_name":"PostToolUseFailure"})");
  EXPECT_EQ(s.etat().demandes.size(), 3u);
  EXPECT_EQ(s.etat().sessions.at("a").etat, EtatDeSession::Echec);
  notifier(R"({"session_id":"a","hook_event_name":"PostToolUse","tool_use_id":"t1"})");
  ASSERT_EQ(s.etat().demandes.size(), 2u);
  EXPECT_EQ(s.etat().demandes[0].session, "b");
  EXPECT_EQ(s.etat().marqueur.id, id_numero(2));
  // A Stop settles the rest of the session.
  notifier(R"({"session_id":"b","hook_event_name":"Stop"})");
  notifier(R"({"session_id":"a","hook_event_name":"Stop"})");
  EXPECT_TRUE(s.etat().demandes.empty());
  EXPECT_FALSE(s.etat().marqueur.present);
  const auto reponses = s.service->prendre_reponses();
  ASSERT_EQ(reponses.size(), 3u);
  for (const auto& r : reponses) EXPECT_EQ(r.ligne, "{}\n");
  EXPECT_EQ(issues(), std::vector<IssueDeDemande>(3, IssueDeDemande::SettledElsewhere));
  EXPECT_EQ(s.etat().sessions.at("a").etat, EtatDeSession::Pause);
  EXPECT_EQ(s.etat().notifications.eclair->etiquette, "fini");
}

TEST_F(Service, NotificationsDAttente) {
  demander("a", "Read", R"({"file_path":"1"})");
  notifier(R"({"session_id":"a","hook_event_name":"Notification","notification_type":"permission_prompt"})");
  EXPECT_FALSE(s.etat().notifications.alerte);
  notifier(R"({"session_id":"b","hook_event_name":"Notification","notification_type":"permission_prompt","cwd":"/x/lune"})");
  EXPECT_EQ(s.etat().sessions.at("b").etat, EtatDeSession::Attend);
  EXPECT_EQ(s.etat().notifications.alerte, (Alerte{"Claude attend votre réponse dans lune", 1}));
  notifier(R"({"session_id":"c","hook_event_name":"Notification","notification_type":"idle_prompt","cwd":"/x/soleil"})");
  EXPECT_FALSE(s.etat().sessions.contains("c"));
  EXPECT_EQ(s.etat().notifications.alerte, (Alerte{"Claude attend votre réponse dans soleil", 2}));
  notifier(R"({"session_id":"d","hook_event_name":"Notification","notification_type":"autre"})");
  EXPECT_FALSE(s.etat().sessions.contains("d"));
  notifier(R"({"session_id":"b","hook_event_name":"SessionEnd"})");
  EXPECT_FALSE(s.etat().sessions.contains("b"));
}

TEST_F(Service, LaVeilleRenvoieLesDemandesExpireesEtOublieLesSessionsMuettes) {
  demander("a", "Read", R"({"file_path":"1"})");
  s.temps += 1;
  demander("a", "Read", R"({"file_path":"2"})");
  notifier(R"({"session_id":"vieille","hook_event_name":"SessionStart"})");
  s.temps += 58.5;
  EXPECT_FALSE(s.service->passe_de_veille());
  s.temps += 0.5;  // 60 s after the first
  EXPECT_TRUE(s.service->passe_de_veille());
  EXPECT_EQ(s.service->prendre_reponses(), (std::vector<ReponseEnAttente>{{id_numero(1), "{}\n"}}));
  EXPECT_EQ(issues(), std::vector{IssueDeDemande::Returned});
  EXPECT_EQ(s.etat().marqueur.id, id_numero(2));
  EXPECT_EQ(s.etat().marqueur.depuis, s.temps);

  // Both sessions last spoke 59 s ago.
  s.temps += 1799 - 59;
  s.service->passe_de_veille();
  EXPECT_TRUE(s.etat().sessions.contains("vieille"));
  s.temps += 2;
  s.service->passe_de_veille();
  EXPECT_FALSE(s.etat().sessions.contains("vieille"));
  EXPECT_FALSE(s.etat().sessions.contains("a"));
}

TEST_F(Service, UneReponseQuePersonneNePrendEstOublieeApresSoixanteDixSecondes) {
  const auto a = demander("a", "Read", R"({"file_path":"1"})").id;
  s.temps += 1;
  ASSERT_TRUE(s.service->decider_demande(a, Decision::Refuser));
  s.temps += 69.9;
  s.service->passe_de_veille();
  EXPECT_EQ(s.etat().reponses.size(), 1u);
  s.temps += 0.1;
  EXPECT_TRUE(s.service->passe_de_veille());
  EXPECT_TRUE(s.etat().reponses.empty());
}

TEST_F(Service, AutorisationAutomatique) {
  s.service->autoriser_automatiquement(3 * 3600);
  EXPECT_EQ(s.etat().automatique_jusqua, s.temps + 3 * 3600 - decalage_2001);
  const auto& brut = s.reglages->valeurs.at(std::string(reglage_automatique)).donnees();
  EXPECT_EQ(std::string(brut.begin(), brut.end()), "{\"until\":" + std::to_string(static_cast<long long>(s.temps + 3 * 3600 - decalage_2001)) + "}");

  auto sure = demander("a", "Read", R"({"file_path":"lisez-moi.txt"})");
  ASSERT_EQ(sure.genre, ResultatDemande::Genre::Reponse);
  EXPECT_EQ(sure.ligne, "{\"behavior\":\"allow\"}\n");
  EXPECT_EQ(s.etat().sessions.at("a").etat, EtatDeSession::Travaille);
  auto risquee = demander("a", "Bash", R"({"command":"rm -rf build"})");
  ASSERT_EQ(risquee.genre, ResultatDemande::Genre::EnAttente);
  EXPECT_EQ(s.etat().verdicts_en_attente.at(risquee.id).libelle, "suppression récursive ou forcée");
  EXPECT_TRUE(s.etat().verdicts_malgre_automatique.contains(risquee.id));
  // Decided later, the held-back label is the record's reason.
  s.temps += 1;
  ASSERT_TRUE(s.service->decider_demande(risquee.id, Decision::Autoriser));
  EXPECT_EQ(issues(), (std::vector{IssueDeDemande::AutoAllowed, IssueDeDemande::Allowed}));
  EXPECT_EQ(s.etat().historique[1].raison, "suppression récursive ou forcée");

  // A tool use announced meanwhile is recorded as run.
  notifier(R"({"session_id":"a","hook_event_name":"PreToolUse","tool_name":"Read","tool_input":{"file_path":"f"}})");
  EXPECT_EQ(issues().back(), IssueDeDemande::Ran);
  EXPECT_EQ(s.etat().historique.back().detail, "f");
}

TEST_F(Service, BornesDeLAutorisationAutomatique) {
  s.service->autoriser_automatiquement(-5);
  EXPECT_EQ(s.etat().automatique_jusqua, s.temps - decalage_2001);
  EXPECT_FALSE(s.service->automatique_active(s.temps));
  s.service->autoriser_automatiquement(100000);
  EXPECT_EQ(s.etat().automatique_jusqua, s.temps + 86400 - decalage_2001);
  EXPECT_TRUE(s.service->automatique_active(s.temps));
  // An end more than a day ahead (a clock set back) is not in force.
  s.etat().automatique_jusqua = s.temps + 86401 - decalage_2001;
  EXPECT_EQ(demander("a", "Read", R"({"file_path":"x"})").genre, ResultatDemande::Genre::EnAttente);
  EXPECT_TRUE(s.service->passe_de_veille());
  EXPECT_FALSE(s.etat().automatique_jusqua);
  EXPECT_EQ(s.etat().notifications.alerte, (Alerte{std::string(texte_fin_automatique), 1}));
  const auto& brut = s.reglages->valeurs.at(std::string(reglage_automatique)).donnees();
  EXPECT_EQ(std::string(brut.begin(), brut.end()), "{}");
}

TEST_F(Service, LAutorisationQuiDemarreRepondAuxDemandesSansRisque) {
  const auto risquee = demander("a", "Bash", R"({"command":"rm -rf build"})").id;
  const auto sure = demander("a", "Read", R"({"file_path":"x"})").id;
  s.service->autoriser_automatiquement(900);
  ASSERT_EQ(s.etat().demandes.size(), 1u);
  EXPECT_EQ(s.etat().demandes[0].id, risquee);
  EXPECT_EQ(s.etat().marqueur.id, risquee);
  EXPECT_EQ(s.service->prendre_reponses(), (std::vector<ReponseEnAttente>{{sure, "{\"behavior\":\"allow\"}\n"}}));
  EXPECT_TRUE(s.etat().verdicts_malgre_automatique.contains(risquee));
  // Stopping keeps the request waiting, without its held-back reason.
  s.service->arreter_automatique();
  EXPECT_EQ(s.etat().demandes.size(), 1u);
  EXPECT_TRUE(s.etat().verdicts_malgre_automatique.empty());
  s.temps += 1;
  ASSERT_TRUE(s.service->decider_demande(risquee, Decision::Refuser));
  EXPECT_EQ(s.etat().historique.back().raison, std::nullopt);
}

TEST_F(Service, AutorisationRestaureeAuDemarrage) {
  const struct {
    std::string texte;
    bool active;
  } cas[] = {
      {"{\"until\":" + std::to_string(s.temps + 600 - decalage_2001) + "}", true},
      {"{\"until\":" + std::to_string(s.temps - 1 - decalage_2001) + "}", false},
      {"{\"until\":" + std::to_string(s.temps + 90000 - decalage_2001) + "}", false},
      {"{}", false},
      {"pas du json", false},
  };
  for (const auto& c : cas) {
    essais::ServiceDEssai autre;
    autre.temps = s.temps;
    autre.reglages->valeurs[std::string(reglage_automatique)] =
        donnees::ValeurPlist(std::vector<std::uint8_t>(c.texte.begin(), c.texte.end()));
    autre.service->lire_historique_claude(autre.dossier / "maison", autre.dossier / "orvath-hook");
    EXPECT_EQ(autre.service->automatique_active(autre.temps), c.active) << c.texte;
  }
}

}  // namespace
}  // namespace orvath::coeur::claude_code
