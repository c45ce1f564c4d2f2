// The open account runs on its own, two devices against the local relay: a
// text pushed over B's direct link shows in B's thread with no mailbox
// fetch by B; in the background B's link is cut, a text waits at the relay,
// and the return to the foreground brings it; the relay cutting the link
// is survived.
#include <gtest/gtest.h>

#include <string>

#include "tests/pilote/pilote_d_essai.hpp"

namespace orvath::pilote::essais {
namespace {

class LiaisonDirecte : public DeuxAppareils {
 protected:
  // Sends a text from A; its id.
  std::string envoyer(const std::string& texte) {
    const std::string id = id_de(a_.pilote->requete(
        "messages.envoyer", R"({"conversation":")" + a_.conversation + R"(","texte":")" + texte + "\"}"));
    EXPECT_FALSE(id.empty());
    return id;
  }
  bool arrive(const std::string& id, std::chrono::seconds delai = 60s) {
    return bulle(attendre_le_fil(b_, [&](const std::string& f) { return bulle(f, id).has_value(); }, delai), id)
        .has_value();
  }
  // Waits until B's log holds `n` lines "direct : prêt".
  bool liaison_prete(std::size_t n = 1) {
    const auto fin = std::chrono::steady_clock::now() + 60s;
    while (occurrences(b_.journal(), "direct : prêt") < n) {
      if (std::chrono::steady_clock::now() > fin) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }
  // B's mailbox fetches in the relay's journal since the last call.
  std::size_t releves_de_b() {
    std::size_t n = 0;
    for (const auto& r : relais_->journal()) {
      const auto* chemin = r.trouver("chemin");
      const auto* boite = r.trouver("boite");
      if (!chemin || !chemin->est_texte() || chemin->texte() != "/v1/boite/releve") continue;
      if (!boite || !boite->est_texte() || boite->texte() != l_.boite_b) continue;
      ++n;
    }
    return n;
  }
};

TEST_F(LiaisonDirecte, UnTextePousseArriveSansReleve) {
  demarrer(a_);
  demarrer(b_);
  ASSERT_TRUE(liaison_prete()) << b_.journal();
  // The first text: once it is in, the catch-ups of B's start are over
  // (the link's events are taken in order).
  ASSERT_TRUE(arrive(envoyer("premier"))) << b_.journal();

  // B fetches its mailbox in the journal of its start.
  ASSERT_GT(releves_de_b(), 0u);
  const std::string id = envoyer("pousse");
  ASSERT_TRUE(arrive(id)) << b_.journal();
  EXPECT_EQ(releves_de_b(), 0u) << "le texte devait venir par la liaison directe";
}

TEST_F(LiaisonDirecte, ArrierePlanPuisPremierPlanRattrapeLaBoite) {
  demarrer(a_);
  demarrer(b_);
  ASSERT_TRUE(liaison_prete()) << b_.journal();

  EXPECT_EQ(b_.pilote->requete("app.arrierePlan"), "{}");
  const std::string id = envoyer("pendant l'absence");
  // Not pushed: it waits in B's mailbox.
  const auto fin = std::chrono::steady_clock::now() + 60s;
  while (enveloppes_en_attente(l_.boite_b) == 0 && std::chrono::steady_clock::now() < fin) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_GT(enveloppes_en_attente(l_.boite_b), 0u);
  EXPECT_FALSE(bulle(fil(b_), id).has_value());

  // Back to the foreground: the catch-up brings it (the answer comes after
  // it), and the link comes up again.
  EXPECT_EQ(b_.pilote->requete("app.premierPlan"), "{}");
  EXPECT_TRUE(bulle(fil(b_), id).has_value()) << b_.journal();
  EXPECT_TRUE(liaison_prete(2)) << b_.journal();
  EXPECT_TRUE(arrive(envoyer("de retour"))) << b_.journal();
}

TEST_F(LiaisonDirecte, LeRelaisCoupeLaLiaison) {
  demarrer(a_);
  demarrer(b_);
  ASSERT_TRUE(liaison_prete()) << b_.journal();
  (void)relais_->controler(
      donnees::ValeurRequete::objet({{"commande", "direct"}, {"boite", l_.boite_b}, {"fermer", true}}));
  // A text sent meanwhile arrives, whether by the catch-up of the new
  // connection or pushed over it.
  EXPECT_TRUE(arrive(envoyer("après la coupure"))) << b_.journal();
  EXPECT_TRUE(liaison_prete(2)) << b_.journal();
  EXPECT_TRUE(arrive(envoyer("sur la nouvelle liaison"))) << b_.journal();
}

}  // namespace
}  // namespace orvath::pilote::essais
