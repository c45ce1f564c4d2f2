// The engine's session handling: the registry's session table, sending that
// persists before envelopes leave, and the answer to lost sessions.
#include <gtest/gtest.h>

#include "coeur/messagerie/envoi_par_moteur.hpp"
#include "coeur/messagerie/garde_session_perdue.hpp"
#include "coeur/messagerie/sessions_du_registre.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "protocole/tests/appareil_d_essai.hpp"

namespace orvath::coeur::messagerie {
namespace {

using protocole::EtatCliquet;
using protocole::Octets;
using protocole::TableDeSessions;
using protocole::essais::AppareilDEssai;

constexpr std::int64_t t0 = 1'700'000'000'000;

EtatCliquet etat(std::uint8_t id, std::uint8_t appareil) {
  return protocole::nouvel_etat_cliquet(Octets(16, id), Octets(32, 2), Octets(16, appareil),
                                        Octets(32, 4), 1.5);
}

TEST(SessionsDuRegistre, AllerRetourEtSessionIllisibleMiseDeCote) {
  TableDeSessions table;
  protocole::ranger_session(etat(1, 3), true, table);
  protocole::ranger_session(etat(2, 3), true, table);
  protocole::ranger_session(etat(3, 9), true, table);
  const std::string texte = *donnees::ecrire_valeur_texte(*ecrire_sessions_par_identite(table));
  std::vector<std::string> journal;
  const auto noter = [&journal](std::string l) { journal.push_back(std::move(l)); };
  auto relue = lire_sessions_par_identite(*donnees::lire_valeur_octets(texte), noter);
  ASSERT_TRUE(relue.has_value());
  EXPECT_EQ(*relue, table);
  EXPECT_TRUE(journal.empty());

  // One session without its root key, one element that is not an object:
  // both are set aside, the others stay.
  std::string abime = texte;
  const auto rootkey = abime.find("\"rootKey\"");
  abime.replace(rootkey, 9, "\"rootKez\"");
  abime.replace(abime.rfind("[{"), 2, "[1,{");
  auto lue = lire_sessions_par_identite(*donnees::lire_valeur_octets(abime), noter);
  ASSERT_TRUE(lue.has_value());
  ASSERT_EQ(lue->size(), 2u);
  EXPECT_EQ(lue->front().second.size(), 1u);
  EXPECT_EQ(lue->back().second.size(), 1u);
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_NE(journal[0].find("missing field `rootKey`"), std::string::npos) << journal[0];
  EXPECT_NE(journal[1].find("un objet attendu"), std::string::npos) << journal[1];
}

TEST(SessionsDuRegistre, StructureRefusee) {
  struct Cas {
    const char* texte;
    const char* erreur;
  };
  const Cas cas[] = {
      {R"(["AAAA"])", "dictionnaire à plat : une clé sans valeur"},
      {R"([1,[]])", "un texte attendu, un nombre trouvé"},
      {R"(["AAA",[]])", "base64"},
      {R"(["AAAA",{}])", "une liste attendu, un objet trouvé"},
  };
  for (const Cas& c : cas) {
    auto lu = lire_sessions_par_identite(*donnees::lire_valeur_octets(std::string_view(c.texte)), {});
    ASSERT_FALSE(lu.has_value()) << c.texte;
    EXPECT_EQ(lu.error().message(), c.erreur) << c.texte;
  }
}

class EnvoiParMoteur : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    a_ = new AppareilDEssai("moteur-a");
    b_ = new AppareilDEssai("moteur-b");
  }
  static void TearDownTestSuite() {
    delete a_;
    delete b_;
  }
  static DestinataireDEnvoi vers_b() {
    return {b_->destinataire(), b_->cles_distantes(), b_->publiee, b_->uniques.front()};
  }
  static Octets clair() {
    protocole::MessageDeCompte m;
    m.genre = "texte";
    m.id.assign(16, 1);
    m.destination = b_->identite;
    m.corps = {'o', 'k'};
    return protocole::ecrire_message_de_compte(m);
  }
  static AppareilDEssai* a_;
  static AppareilDEssai* b_;
};
AppareilDEssai* EnvoiParMoteur::a_ = nullptr;
AppareilDEssai* EnvoiParMoteur::b_ = nullptr;

TEST_F(EnvoiParMoteur, LeRegistreEstEcritAvantQueLEnveloppeNeParte) {
  TableDeSessions table;
  std::vector<TableDeSessions> ecrits;
  const PersisterSessions persister = [&ecrits](const TableDeSessions& t)
      -> std::expected<void, std::string> {
    ecrits.push_back(t);
    return {};
  };
  const DestinataireDEnvoi d[] = {vers_b()};
  auto r = envoyer_par_moteur(a_->locale(), a_->local(), clair(), d, table, persister, t0);
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->enveloppes.size(), 1u);
  EXPECT_EQ(r->enveloppes[0].boite, b_->boite);
  // The persisted table already holds the session advanced past message 0.
  ASSERT_EQ(ecrits.size(), 1u);
  EXPECT_EQ(ecrits[0], table);
  EXPECT_EQ(ecrits[0].front().second.front().sendNumber, 1);

  // A registry that cannot be written: nothing leaves, the error says why,
  // and the next send after a "restart" from the persisted table seals
  // under the next number, never the same key twice.
  const TableDeSessions persistee = ecrits[0];
  const PersisterSessions en_panne = [](const TableDeSessions&)
      -> std::expected<void, std::string> { return std::unexpected(std::string("disque plein")); };
  auto echec = envoyer_par_moteur(a_->locale(), a_->local(), clair(), d, table, en_panne, t0);
  ASSERT_FALSE(echec.has_value());
  EXPECT_EQ(texte_de_l_erreur(echec.error()), "registre des sessions : disque plein");
  TableDeSessions apres_redemarrage = persistee;
  auto r2 = envoyer_par_moteur(a_->locale(), a_->local(), clair(), d, apres_redemarrage, persister,
                               t0);
  ASSERT_TRUE(r2.has_value());
  EXPECT_EQ(apres_redemarrage.front().second.front().sendNumber, 2);
}

TEST_F(EnvoiParMoteur, AppareilsNonAtteints) {
  TableDeSessions table;
  DestinataireDEnvoi mauvaise_pre_cle = vers_b();
  mauvaise_pre_cle.signee.signature_p256[0] ^= 1;
  int ecritures = 0;
  const PersisterSessions persister = [&ecritures](const TableDeSessions&)
      -> std::expected<void, std::string> {
    ++ecritures;
    return {};
  };
  const DestinataireDEnvoi d[] = {mauvaise_pre_cle};
  auto r = envoyer_par_moteur(a_->locale(), a_->local(), clair(), d, table, persister, t0);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->enveloppes.empty());
  ASSERT_EQ(r->non_atteints.size(), 1u);
  EXPECT_EQ(ecritures, 0) << "rien n'a changé : rien à écrire";
  EXPECT_TRUE(table.empty());
}

TEST(GardeSessionPerdue, SeulementPourUneSessionTenueEtUneFoisParFenetre) {
  protocole::EchecDOuverture echec{protocole::EchecDOuverture::Genre::SessionPerdue,
                                   Octets(32, 2), Octets(16, 3), Octets(16, 1)};
  TableDeSessions table;
  protocole::ranger_session(etat(1, 3), true, table);
  protocole::ReservePreCles reserve;
  reserve.ouvertures.push_back({Octets(16, 8), 0});
  GardeSessionPerdue garde(3600, 2);

  protocole::EchecDOuverture inconnue = echec;
  inconnue.session.assign(16, 7);
  protocole::EchecDOuverture acceptee = echec;
  acceptee.session.assign(16, 8);
  acceptee.appareil.assign(16, 4);
  protocole::EchecDOuverture autre_appareil = echec;
  autre_appareil.appareil.assign(16, 5);
  struct Cas {
    const char* nom;
    const protocole::EchecDOuverture* echec;
    double maintenant;
    bool repond;
  };
  const Cas cas[] = {
      {"session tenue", &echec, 1000, true},
      {"même appareil dans la fenêtre", &echec, 2000, false},
      {"session jamais tenue", &inconnue, 2000, false},
      {"session tenue ailleurs : autre appareil", &autre_appareil, 2000, false},
      {"ouverture acceptée", &acceptee, 2000, true},
      {"fenêtre écoulée", &echec, 4600, true},
      {"horloge revenue en arrière", &echec, 100, false},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(garde.doit_repondre(*c.echec, table, reserve, c.maintenant), c.repond) << c.nom;
  }
  // Full table of recent answers: a third device waits.
  protocole::EchecDOuverture troisieme = acceptee;
  troisieme.appareil.assign(16, 6);
  EXPECT_FALSE(garde.doit_repondre(troisieme, table, reserve, 4601));
  EXPECT_TRUE(garde.doit_repondre(troisieme, table, reserve, 4600 + 3600 + 1));
}

}  // namespace
}  // namespace orvath::coeur::messagerie
