// Two devices exchange a text through the local relay, each the core of
// orvath driven by its bridge requests: a reply with a mention shown once,
// the sender's states "serveur" then "recu", the reading errors of
// "messages.envoyer", and what survives a SIGKILL of the sender after its
// answer, of the receiver between application and recording, and of a
// relay that refuses a deposit or cuts its connection.
#include <gtest/gtest.h>

#include <optional>

#include "tests/pilote/pilote_d_essai.hpp"

namespace orvath::pilote::essais {
namespace {

std::string envoi(const Appareil& a, std::string_view texte, std::string_view autres = "") {
  return R"({"conversation":")" + a.conversation + R"(","texte":")" + std::string(texte) + "\"" +
         std::string(autres) + "}";
}

TEST_F(DeuxAppareils, UneReponseAvecMentionMontreeUneFoisPuisServeurPuisRecu) {
  demarrer(a_);
  demarrer(b_);
  const std::string salut = id_de(b_.pilote->requete("messages.envoyer", envoi(b_, "Salut A")));
  ASSERT_FALSE(salut.empty());
  ASSERT_TRUE(bulle(attendre_le_fil(a_, [&](const std::string& f) { return bulle(f, salut).has_value(); }), salut));

  // B is away: A's reply reaches the relay ("serveur") and waits there.
  ASSERT_EQ(b_.pilote->arreter(), 0);
  const std::string reponse = id_de(a_.pilote->requete(
      "messages.envoyer", envoi(a_, "  @B merci !",
                                R"(,"reponse":")" + salut + R"(","mentions":[{"cible":")" + b_.auteur +
                                    R"(","debut":2,"longueur":2}])")));
  ASSERT_FALSE(reponse.empty());
  EXPECT_EQ(etat_de(attendre_le_fil(a_, [&](const std::string& f) { return etat_de(f, reponse) == "serveur"; }), reponse),
            "serveur")
      << a_.journal();

  demarrer(b_);
  const std::string vu = attendre_le_fil(b_, [&](const std::string& f) { return bulle(f, reponse).has_value(); });
  const auto b = bulle(vu, reponse);
  ASSERT_TRUE(b) << vu << b_.journal();
  EXPECT_EQ(occurrences(vu, R"("id":")" + reponse + "\""), 1u) << vu;
  EXPECT_EQ(b->trouver("texte")->texte(), "@B merci !");
  EXPECT_EQ(b->trouver("auteur")->texte(), "A");
  EXPECT_TRUE(b->trouver("mentionneMoi")->booleen()) << vu;
  ASSERT_TRUE(b->trouver("reponse")) << vu;
  EXPECT_EQ(b->trouver("reponse")->trouver("id")->texte(), salut);
  EXPECT_EQ(etat_de(attendre_le_fil(a_, [&](const std::string& f) { return etat_de(f, reponse) == "recu"; }), reponse),
            "recu");

  // The history survives the stop of both.
  ASSERT_EQ(b_.pilote->arreter(), 0);
  demarrer(b_);
  const std::string apres = fil(b_);
  EXPECT_TRUE(bulle(apres, salut) && bulle(apres, reponse)) << apres;
}

TEST_F(DeuxAppareils, ErreursDeLecture) {
  demarrer(a_);
  struct Cas {
    std::string arguments;
    std::string reponse;
  };
  const Cas cas[] = {
      {R"({"texte":"a"})", R"({"erreur":"lecture JSON : missing field `conversation`"})"},
      {R"({"conversation":5})", R"({"erreur":"lecture JSON : un texte attendu, un nombre trouvé"})"},
      {R"([1])", R"({"erreur":"lecture JSON : un objet attendu, une liste trouvé"})"},
      {R"({"conversation":"00000000-0000-0000-0000-000000000001","texte":"a"})", R"({"erreur":"Introuvable."})"},
      {envoi(a_, "a", R"(,"sansApercu":"oui")"), R"({"erreur":"lecture JSON : un booléen attendu, un texte trouvé"})"},
      {envoi(a_, " "), "{}"},
  };
  for (const Cas& c : cas) EXPECT_EQ(a_.pilote->requete("messages.envoyer", c.arguments), c.reponse) << c.arguments;
  EXPECT_EQ(fil(a_), R"({"bulles":[],"plusAncien":false})");
}

TEST_F(DeuxAppareils, SigkillDeLEnvoyeurApresSaReponse) {
  demarrer(b_);
  demarrer(a_);
  // Deposits wait two seconds at the relay: the kill comes before.
  relais_->controler(donnees::ValeurRequete::objet(
      {{"commande", "injecter"}, {"genre", "retard"}, {"chemin", "/v1/depot"}, {"delai_ms", 2000}}));
  const std::string id = id_de(a_.pilote->requete("messages.envoyer", envoi(a_, "avant la chute")));
  ASSERT_FALSE(id.empty());
  a_.pilote->tuer();
  a_.pilote.reset();

  demarrer(a_);
  EXPECT_TRUE(bulle(fil(a_), id)) << "the history kept it";
  const std::string vu = attendre_le_fil(b_, [&](const std::string& f) { return bulle(f, id).has_value(); });
  ASSERT_TRUE(bulle(vu, id)) << vu << a_.journal();
  EXPECT_EQ(etat_de(attendre_le_fil(a_, [&](const std::string& f) { return etat_de(f, id) == "recu"; }), id), "recu");
  // Whatever reached the relay twice is shown once.
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(occurrences(fil(b_), R"("id":")" + id + "\""), 1u);
}

TEST_F(DeuxAppareils, SigkillDuDestinataireEntreApplicationEtEnregistrement) {
  demarrer(a_);
  demarrer(b_, {"--arret-apres-enregistrement"});
  const std::string id = id_de(a_.pilote->requete("messages.envoyer", envoi(a_, "une seule fois")));
  ASSERT_FALSE(id.empty());
  // B applied the text and saved its state, and stops before recording it.
  std::optional<std::string> arret;
  do {
    arret = b_.pilote->ligne(60s);
  } while (arret && *arret != R"({"arret":"apres-enregistrement"})");
  ASSERT_TRUE(arret) << b_.journal();
  b_.pilote->tuer();
  b_.pilote.reset();
  EXPECT_NE(std::ifstream(b_.messagerie() / "messages.json").peek(), EOF);

  demarrer(b_);
  const std::string vu = attendre_le_fil(b_, [&](const std::string& f) { return bulle(f, id).has_value(); });
  EXPECT_EQ(occurrences(vu, R"("id":")" + id + "\""), 1u) << vu;
  // Applied again from the journal, it is recognised: still once.
  std::this_thread::sleep_for(2s);
  const std::string ensuite = fil(b_);
  EXPECT_EQ(occurrences(ensuite, R"("id":")" + id + "\""), 1u) << ensuite;
}

// A deposit that fails (the relay answering 503, or cutting the connection
// as a relay going down does) leaves the text queued ("envoi") in
// "envois.json"; the retry after its back-off goes through.
class DepotEnEchec : public DeuxAppareils {
 protected:
  void depot_en_echec_puis_pris(donnees::ValeurRequete panne, std::optional<std::uint64_t> statut_vu) {
    relais_->journal();
    relais_->controler(std::move(panne));
    const std::string id = id_de(a_.pilote->requete("messages.envoyer", envoi(a_, "plus tard")));
    ASSERT_FALSE(id.empty());
    bool echoue = false;
    for (int i = 0; i < 600 && !echoue; ++i) {
      for (const auto& r : relais_->journal()) {
        const auto* chemin = r.trouver("chemin");
        const auto* statut = r.trouver("statut");
        if (chemin && chemin->comme_texte() && *chemin->comme_texte() == "/v1/depot" &&
            (!statut_vu || (statut && statut->comme_u64() == *statut_vu))) {
          echoue = true;
        }
      }
      if (!echoue) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(echoue);
    EXPECT_EQ(etat_de(fil(a_), id), "envoi");
    std::ifstream file(a_.messagerie() / "envois.json");
    const std::string envois(std::istreambuf_iterator<char>(file), {});
    EXPECT_NE(envois.find(id), std::string::npos) << envois;
    ASSERT_TRUE(bulle(attendre_le_fil(b_, [&](const std::string& f) { return bulle(f, id).has_value(); }), id));
    EXPECT_EQ(etat_de(attendre_le_fil(a_, [&](const std::string& f) { return etat_de(f, id) == "recu"; }), id),
              "recu");
  }
};

TEST_F(DepotEnEchec, RelaisQuiRefuseLesDepotsPuisLesPrend) {
  demarrer(b_);
  demarrer(a_);
  depot_en_echec_puis_pris(donnees::ValeurRequete::objet({{"commande", "injecter"},
                                                          {"genre", "statut"},
                                                          {"chemin", "/v1/depot"},
                                                          {"statut", 503},
                                                          {"scellee", false},
                                                          {"fois", 1}}),
                           503u);
}

TEST_F(DepotEnEchec, RelaisQuiCoupeLaConnexionPuisPrendLeDepot) {
  demarrer(b_);
  demarrer(a_);
  depot_en_echec_puis_pris(donnees::ValeurRequete::objet(
                               {{"commande", "injecter"}, {"genre", "coupure"}, {"chemin", "/v1/depot"}, {"fois", 1}}),
                           std::nullopt);
}

}  // namespace
}  // namespace orvath::pilote::essais
