// What survives a SIGKILL around the open account's own work: B killed in
// the middle of its start-up catch-up over 2,000 waiting texts, A killed
// within the 0.8 s of a debounced save. After a restart nothing is missing
// and nothing is doubled.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/pilote/pilote_d_essai.hpp"

namespace orvath::pilote::essais {
namespace {

class Rattrapage : public DeuxAppareils {
 protected:
  // The relay's mailboxes hold 1,000 envelopes unless told otherwise; the
  // setting is the suite's relay's, put back after the test.
  void capacite(std::uint64_t n) {
    relais_->controler(donnees::ValeurRequete::objet({{"commande", "regler"}, {"capacite", n}}));
  }
  void TearDown() override {
    if (relais_ && relais_->pret()) capacite(1000);
  }

  std::string envoyer(const std::string& texte) {
    const std::string id = id_de(a_.pilote->requete(
        "messages.envoyer", R"({"conversation":")" + a_.conversation + R"(","texte":")" + texte + "\"}"));
    EXPECT_FALSE(id.empty());
    return id;
  }
  static std::string lire(const fs::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  static std::size_t fichiers(const fs::path& dossier) {
    std::error_code e;
    std::size_t n = 0;
    for (fs::directory_iterator it(dossier, e), fin; !e && it != fin; it.increment(e)) ++n;
    return n;
  }
};

TEST_F(Rattrapage, SigkillDeBPendantLeRattrapageDeDemarrage) {
  constexpr int nombre = 2000;
  capacite(10000);
  demarrer(a_);
  demarrer(b_);
  const std::string premier = envoyer("premier");
  ASSERT_TRUE(bulle(attendre_le_fil(b_, [&](const std::string& f) { return bulle(f, premier).has_value(); }), premier));
  ASSERT_EQ(b_.pilote->arreter(), 0);

  std::string dernier;
  for (int i = 0; i < nombre; ++i) dernier = envoyer("t " + std::to_string(i));
  const auto depot = std::chrono::steady_clock::now() + 300s;
  while (enveloppes_en_attente(l_.boite_b) < static_cast<std::size_t>(nombre) &&
         std::chrono::steady_clock::now() < depot) {
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_GE(enveloppes_en_attente(l_.boite_b), static_cast<std::size_t>(nombre));

  // B starts, collects, and is killed once part of the mailbox is in its
  // reception journal.
  demarrer(b_);
  const fs::path recus = b_.donnees() / "Zerval" / "recus";
  const auto fin = std::chrono::steady_clock::now() + 120s;
  while (fichiers(recus) < 100 && std::chrono::steady_clock::now() < fin) std::this_thread::sleep_for(5ms);
  const std::size_t au_moment = fichiers(recus);
  b_.pilote->tuer();
  b_.pilote.reset();
  RecordProperty("recus_au_sigkill", static_cast<int>(au_moment));

  const auto debut = std::chrono::steady_clock::now();
  demarrer(b_);
  const std::string vu =
      attendre_le_fil(b_, [&](const std::string& f) { return bulle(f, dernier).has_value(); }, 300s);
  ASSERT_TRUE(bulle(vu, dernier)) << b_.journal();
  const auto duree = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  RecordProperty("secondes_apres_redemarrage", std::to_string(duree));
  ASSERT_EQ(b_.pilote->arreter(), 0);

  const std::string messages = lire(b_.messagerie() / "messages.json");
  std::size_t manquants = 0, doubles = 0;
  for (int i = 0; i < nombre; ++i) {
    const std::size_t n = occurrences(messages, R"("text":"t )" + std::to_string(i) + "\"");
    if (n == 0) ++manquants;
    if (n > 1) ++doubles;
  }
  EXPECT_EQ(manquants, 0u);
  EXPECT_EQ(doubles, 0u);
  EXPECT_EQ(occurrences(messages, R"("text":"premier")"), 1u);
}

TEST_F(Rattrapage, SigkillDeAAvantSonEnregistrementDiffere) {
  demarrer(a_);
  demarrer(b_);
  // The first tick took the account over: saves are now debounced.
  const std::string avant = envoyer("avant");
  ASSERT_TRUE(bulle(attendre_le_fil(b_, [&](const std::string& f) { return bulle(f, avant).has_value(); }), avant));

  const std::string id = envoyer("juste avant la chute");
  a_.pilote->tuer();
  a_.pilote.reset();
  // Killed within 0.8 s of its change, A's history usually lacks it: the
  // send queue brings it back.
  RecordProperty("dans_l_historique_au_sigkill",
                 lire(a_.messagerie() / "messages.json").find("juste avant la chute") != std::string::npos ? 1 : 0);

  demarrer(a_);
  EXPECT_EQ(occurrences(fil(a_), R"("id":")" + id + "\""), 1u);
  const std::string vu = attendre_le_fil(b_, [&](const std::string& f) { return bulle(f, id).has_value(); });
  EXPECT_EQ(occurrences(vu, R"("id":")" + id + "\""), 1u) << vu;
  EXPECT_EQ(etat_de(attendre_le_fil(a_, [&](const std::string& f) { return etat_de(f, id) == "recu"; }), id), "recu");
  ASSERT_EQ(a_.pilote->arreter(), 0);
  EXPECT_EQ(occurrences(lire(a_.messagerie() / "messages.json"), "juste avant la chute"), 1u);
}

TEST_F(Rattrapage, SigkillDeBAvantLEnregistrementDUnTextePousse) {
  demarrer(a_);
  demarrer(b_);
  const std::string avant = envoyer("avant");
  ASSERT_TRUE(bulle(attendre_le_fil(b_, [&](const std::string& f) { return bulle(f, avant).has_value(); }), avant));

  // Shown at once, saved 0.8 s later: the kill comes as soon as it shows.
  const std::string id = envoyer("poussé puis tué");
  ASSERT_TRUE(bulle(attendre_le_fil(b_, [&](const std::string& f) { return bulle(f, id).has_value(); }), id));
  b_.pilote->tuer();
  b_.pilote.reset();
  RecordProperty("dans_l_historique_au_sigkill",
                 lire(b_.messagerie() / "messages.json").find("poussé puis tué") != std::string::npos ? 1 : 0);

  demarrer(b_);
  const std::string vu = attendre_le_fil(b_, [&](const std::string& f) { return bulle(f, id).has_value(); });
  EXPECT_EQ(occurrences(vu, R"("id":")" + id + "\""), 1u) << vu << b_.journal();
  ASSERT_EQ(b_.pilote->arreter(), 0);
  EXPECT_EQ(occurrences(lire(b_.messagerie() / "messages.json"), "poussé puis tué"), 1u);
}

}  // namespace
}  // namespace orvath::pilote::essais
