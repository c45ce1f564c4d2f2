// The typing notice, the contact verification and the batch of sends: who
// gets what, and when nothing is sent.

#include <gtest/gtest.h>

#include "coeur/messagerie/envois_directs.hpp"
#include "coeur/messagerie/tests/execution_bornee.hpp"
#include "coeur/messagerie/tests/outils_du_registre.hpp"

namespace orvath::coeur::messagerie {
namespace {

using essais::executer_borne;
using protocole::Octets;

struct EnvoiVu {
  Envoi envoi;
  std::vector<Octets> appareils;
  bool ephemere = false;
};

DestinataireAppareil cible(std::uint8_t octet) {
  DestinataireAppareil d;
  d.identite = Octets(32, octet);
  d.appareil = Octets(16, octet);
  return d;
}

class EnvoisDirects : public ::testing::Test {
 protected:
  void SetUp() override {
    etat.pair_de_conversation = [this](const protocole::Identifiant16& c) -> std::optional<Octets> {
      if (c == conversation) return pair;
      return std::nullopt;
    };
    etat.destinataires_de_conversation = [this](protocole::VueOctets p) {
      return Octets(p.begin(), p.end()) == pair ? membres : std::vector<DestinataireAppareil>{};
    };
    etat.contact_par_identite = [this](protocole::VueOctets i) -> std::optional<ContactAVerifier> {
      if (Octets(i.begin(), i.end()) != pair) return std::nullopt;
      return contact;
    };
    etat.session_pour_appareil = [this](protocole::VueOctets, const std::optional<Octets>& appareil) {
      std::vector<DestinataireAppareil> r;
      for (const auto& m : membres) {
        if (!appareil || m.appareil == *appareil) r.push_back(m);
      }
      return r;
    };
    etat.envoyer = [this](Envoi e, std::vector<DestinataireAppareil> c, bool ephemere,
                          bool nouvelles) -> boost::asio::awaitable<BilanDEnvoi> {
      EXPECT_FALSE(nouvelles);
      EnvoiVu vu{std::move(e), {}, ephemere};
      for (const auto& d : c) vu.appareils.push_back(d.appareil);
      vus.push_back(std::move(vu));
      co_return BilanDEnvoi{};
    };
    etat.monotone = [this] { return horloge; };
  }

  protocole::Identifiant16 conversation{1};
  Octets pair = Octets(32, 0x50);
  std::vector<DestinataireAppareil> membres{cible(1), cible(2)};
  ContactAVerifier contact{false, Octets{9, 8, 7}};
  std::chrono::steady_clock::time_point horloge{std::chrono::hours(100)};
  VueDeMessagerie etat;
  std::vector<EnvoiVu> vus;
};

TEST_F(EnvoisDirects, EcritAuPlusUneFoisParTroisSecondes) {
  executer_borne(envoyer_ecrit(etat, conversation));
  ASSERT_EQ(vus.size(), 1u);
  EXPECT_EQ(vus[0].envoi.genre, "ecrit");
  EXPECT_EQ(vus[0].envoi.destination, pair);
  EXPECT_TRUE(vus[0].envoi.donnees.empty());
  EXPECT_TRUE(vus[0].ephemere);
  EXPECT_EQ(vus[0].appareils, (std::vector<Octets>{cible(1).appareil, cible(2).appareil}));

  const std::pair<std::chrono::milliseconds, std::size_t> pas[] = {
      {std::chrono::milliseconds(1000), 1},  // 1 s after the first: held back
      {std::chrono::milliseconds(1999), 1},  // 2.999 s
      {std::chrono::milliseconds(1), 2},     // 3 s: sent
      {std::chrono::milliseconds(-1), 2},    // the clock a little behind: held back
  };
  for (const auto& [avance, attendus] : pas) {
    horloge += avance;
    executer_borne(envoyer_ecrit(etat, conversation));
    EXPECT_EQ(vus.size(), attendus) << avance.count();
  }
}

TEST_F(EnvoisDirects, EcritSansDestinataireRetientQuandMeme) {
  membres.clear();
  executer_borne(envoyer_ecrit(etat, conversation));
  EXPECT_TRUE(vus.empty());
  ASSERT_TRUE(etat.derniers_ecrits.contains(conversation));
  membres = {cible(1)};
  horloge += std::chrono::seconds(2);
  executer_borne(envoyer_ecrit(etat, conversation));
  EXPECT_TRUE(vus.empty());
  // A conversation without peer sends nothing either.
  executer_borne(envoyer_ecrit(etat, protocole::Identifiant16{2}));
  EXPECT_TRUE(vus.empty());
}

TEST_F(EnvoisDirects, Verification) {
  executer_borne(envoyer_verification(etat, pair, std::nullopt));
  ASSERT_EQ(vus.size(), 1u);
  EXPECT_EQ(vus[0].envoi.genre, "verification");
  EXPECT_EQ(vus[0].envoi.destination, pair);
  EXPECT_EQ(vus[0].envoi.donnees, (Octets{9, 8, 7}));
  EXPECT_FALSE(vus[0].ephemere);
  EXPECT_EQ(vus[0].appareils.size(), 2u);

  executer_borne(envoyer_verification(etat, pair, cible(2).appareil));
  ASSERT_EQ(vus.size(), 2u);
  EXPECT_EQ(vus[1].appareils, std::vector<Octets>{cible(2).appareil});

  // Nothing: a device the contact does not have, a contact without secret,
  // a verified contact, an unknown contact.
  executer_borne(envoyer_verification(etat, pair, cible(3).appareil));
  contact.secret_de_controle.reset();
  executer_borne(envoyer_verification(etat, pair, std::nullopt));
  contact = {true, Octets{1}};
  executer_borne(envoyer_verification(etat, pair, std::nullopt));
  contact.verifie = false;
  executer_borne(envoyer_verification(etat, Octets(32, 0x51), std::nullopt));
  EXPECT_EQ(vus.size(), 2u);
}

}  // namespace
}  // namespace orvath::coeur::messagerie
