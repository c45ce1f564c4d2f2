// The direct connection against the local relay: handshake, pushed notices,
// broken frames, back-off and the start, cut and restart of its task.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>

#include "coeur/relais/liaison_directe.hpp"
#include "coeur/relais/tests/appareil_de_test.hpp"
#include "coeur/relais/tests/relais_local.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::coeur::relais {
namespace {

using donnees::ValeurRequete;
using namespace std::chrono_literals;

TEST(AdresseDirecte, SchemasRemplacesUneFois) {
  const std::pair<std::string_view, std::string_view> cas[] = {
      {"https://relais.exemple", "wss://relais.exemple/v1/direct"},
      {"http://127.0.0.1:4000", "ws://127.0.0.1:4000/v1/direct"},
      {"ftp://relais", "ftp://relais/v1/direct"},
      {"https://a/http://b", "wss://a/ws://b/v1/direct"},
      {"x-https://a/https://b", "x-wss://a/https://b/v1/direct"},
  };
  for (const auto& [base, attendue] : cas) EXPECT_EQ(adresse_directe(base), attendue) << base;
}

TEST(AttenteDeLiaison, DoubleJusquAMinuteEtRepartApresUneLongueConnexionPrete) {
  std::vector<std::uint64_t> annoncees;
  std::uint64_t b = 1;
  for (int i = 0; i < 9; ++i) {
    const auto a = attente_de_liaison(b, false, 5);
    annoncees.push_back(a.attente_s);
    b = a.suivante_s;
  }
  EXPECT_EQ(annoncees, (std::vector<std::uint64_t>{1, 2, 4, 8, 16, 32, 60, 60, 60}));
  // Ready for 45 s: back to 1, then 2; ready for 20 s: the doubling goes on.
  EXPECT_EQ(attente_de_liaison(60, true, 45), (AttenteDeLiaison{1, 2}));
  EXPECT_EQ(attente_de_liaison(16, true, 20), (AttenteDeLiaison{16, 32}));
  EXPECT_EQ(attente_de_liaison(8, false, 45), (AttenteDeLiaison{8, 16}));
}

TEST(EvenementCommunaute, FormesReconnues) {
  const std::string c = donnees::encoder_base64(std::vector<std::uint8_t>(16, 7));
  const std::string m32 = donnees::encoder_base64(std::vector<std::uint8_t>(32, 1));
  auto lire = [](const std::string& texte) { return lire_evenement_communaute(*donnees::lire_json_general(texte)); };
  using E = EvenementCommunaute;
  auto etat = lire(R"({"communaute":")" + c + R"(","etat":true,"membre":")" + m32 + R"("})");
  ASSERT_TRUE(etat);
  EXPECT_EQ(etat->communaute[0], 7);
  ASSERT_TRUE(std::holds_alternative<E::Etat>(etat->genre));
  EXPECT_TRUE(std::get<E::Etat>(etat->genre).membre);
  EXPECT_TRUE(std::holds_alternative<E::Activites>(
      lire(R"({"communaute":")" + c + R"(","etat":false,"activites":true})")->genre));
  EXPECT_EQ(std::get<E::Vocal>(lire(R"({"communaute":")" + c + R"(","vocal":"AQI="})")->genre).octets,
            (protocole::Octets{1, 2}));
  auto salon = lire(R"({"communaute":")" + c + R"(","salon":"AQ==","ordre":4,"evenement":{"ordre":4}})");
  ASSERT_TRUE(salon);
  EXPECT_TRUE(std::get<E::Salon>(salon->genre).evenement);
  auto salon_sans = lire(R"({"communaute":")" + c + R"(","salon":"AQ==","ordre":4,"evenement":{"ordre":5}})");
  EXPECT_FALSE(std::get<E::Salon>(salon_sans->genre).evenement);
  // "salon" without an integer "ordre" falls through to "prive".
  EXPECT_EQ(std::get<E::Prive>(lire(R"({"communaute":")" + c + R"(","salon":"AQ==","prive":-2})")->genre).ordre, -2);
  for (const std::string& refuse : std::vector<std::string>{
           R"({"communaute":"AQI=","etat":true})",
           R"({"etat":true})",
           R"({"communaute":")" + c + R"(","prive":1.5})",
           R"({"communaute":")" + c + R"(","vocal":"!"})",
       }) {
    EXPECT_FALSE(lire(refuse)) << refuse;
  }
}

// One handle driven on its own runtime thread, with the events and log
// lines it produced.
class Banc {
 public:
  Banc(const ClientRelais& client, AccesBoite acces, std::chrono::milliseconds seconde)
      : garde_(contexte_.get_executor()) {
    auto [envoyeur, recepteur] = fil::CanalAsync<EvenementDirect>::creer();
    recepteur_ = std::move(recepteur);
    liaison.client = client;
    liaison.acces = std::move(acces);
    liaison.evenements = std::move(envoyeur);
    liaison.noter = [this](std::string_view ligne) {
      std::lock_guard garde(verrou_);
      lignes_.emplace_back(ligne);
    };
    liaison.executeur = contexte_.get_executor();
    liaison.reglages.seconde = seconde;
    liaison.reglages.gigue = [](std::uint64_t) { return std::uint64_t{0}; };
    fil_ = std::thread([this] { contexte_.run(); });
  }

  ~Banc() {
    couper_liaison_directe(*liaison.etat_partage);
    garde_.reset();
    contexte_.stop();
    fil_.join();
  }

  // The next event that `accepte` takes, skipping the others; nothing
  // within `delai`.
  template <class Predicat>
  std::optional<EvenementDirect> attendre(Predicat accepte, std::chrono::milliseconds delai = 5s) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    while (std::chrono::steady_clock::now() < fin) {
      while (auto e = recepteur_.essayer()) {
        vus.push_back(*e);
        if (accepte(*e)) return e;
      }
      std::this_thread::sleep_for(2ms);
    }
    return std::nullopt;
  }

  bool attendre_pret(bool pret = true, std::chrono::milliseconds delai = 5s) {
    return attendre(
               [pret](const EvenementDirect& e) {
                 const auto* etat = std::get_if<EvenementDirect::Etat>(&e.valeur);
                 return etat && etat->pret == pret;
               },
               delai)
        .has_value();
  }

  std::vector<std::string> lignes() {
    std::lock_guard garde(verrou_);
    return lignes_;
  }

  // Lines that contain `morceau`.
  std::size_t compter(std::string_view morceau) {
    auto l = lignes();
    return static_cast<std::size_t>(
        std::ranges::count_if(l, [&](const std::string& ligne) { return ligne.find(morceau) != std::string::npos; }));
  }

  // Takes in the events sent so far.
  void recueillir() {
    attendre([](const EvenementDirect&) { return false; }, 100ms);
  }

  bool attendre_ligne(std::string_view ligne, std::chrono::milliseconds delai = 5s, std::size_t fois = 1) {
    const auto fin = std::chrono::steady_clock::now() + delai;
    while (std::chrono::steady_clock::now() < fin) {
      if (compter(ligne) >= fois) return true;
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }

  LiaisonDirecte liaison;
  std::vector<EvenementDirect> vus;

 private:
  boost::asio::io_context contexte_{1};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> garde_;
  fil::CanalAsync<EvenementDirect>::Recepteur recepteur_;
  std::mutex verrou_;
  std::vector<std::string> lignes_;
  std::thread fil_;
};

class LiaisonDirecteTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!essais::RelaisLocal::absent().empty()) return;
    relais_ = new essais::RelaisLocal();
  }
  static void TearDownTestSuite() {
    delete relais_;
    relais_ = nullptr;
  }
  void SetUp() override {
    if (const auto raison = essais::RelaisLocal::absent(); !raison.empty()) ORVATH_ABSENT() << raison;
    ASSERT_TRUE(relais_ && relais_->pret());
    client_ = relais_->client();
    auto appareil = essais::inscrire(client_);
    ASSERT_TRUE(appareil);
    appareil_ = std::move(*appareil);
  }


 public:
  // A command for every ready direct connection of this device; the number
  // of connections it reached.
  std::uint64_t direct(std::initializer_list<donnees::MembreRequete> membres) {
    auto commande = ValeurRequete::objet(membres);
    commande.inserer("commande", "direct");
    commande.inserer("boite", donnees::encoder_base64(appareil_.acces.boite));
    auto reponse = relais_->controler(commande);
    const auto* n = reponse.trouver("connexions");
    return n ? n->comme_u64().value_or(0) : 0;
  }

  std::uint64_t connexions_pretes() {
    auto reponse = relais_->controler(ValeurRequete::objet(
        {{"commande", "boite"}, {"boite", donnees::encoder_base64(appareil_.acces.boite)}}));
    const auto* n = reponse.trouver("connexions");
    return n ? n->comme_u64().value_or(0) : 0;
  }

 protected:
  static inline essais::RelaisLocal* relais_ = nullptr;
  ClientRelais client_ = nouveau_client_relais("", {});
  essais::AppareilDeTest appareil_;
};

TEST_F(LiaisonDirecteTest, NoticesPousseesApresPret) {
  Banc banc(client_, appareil_.acces, 20ms);
  demarrer_liaison_directe(banc.liaison);
  demarrer_liaison_directe(banc.liaison);
  ASSERT_TRUE(banc.attendre_pret());
  EXPECT_EQ(banc.compter("direct : prêt"), 1u);
  EXPECT_EQ(connexions_pretes(), 1u);

  const std::string c16 = donnees::encoder_base64(std::vector<std::uint8_t>(16, 9));
  auto notice = [&](std::string_view json) { ASSERT_EQ(direct({{"envoyer", *donnees::lire_json_general(json)}}), 1u); };
  notice(R"({"type":"courrier","rang":1.5,"enveloppe":"AQI="})");
  notice(R"({"type":"courrier","rang":3})");
  notice(R"({"type":"courrier","rang":-3,"enveloppe":"AQI=","ephemere":"oui","sonne":true})");
  notice(R"({"type":"releve"})");
  notice(R"({"type":"communaute","communaute":"AQI=","etat":true})");
  notice(R"({"type":"communaute","communaute":")" + c16 + R"(","activites":true})");
  notice(R"({"type":"battement"})");
  notice(R"({"type":"pret"})");
  notice(R"({"sorte":"releve"})");
  notice(R"({"type":"xyz"})");
  ASSERT_TRUE(banc.attendre_ligne("direct : reçu « xyz »"));
  banc.recueillir();

  auto sans_etats = banc.vus;
  std::erase_if(sans_etats, [](const EvenementDirect& e) { return std::holds_alternative<EvenementDirect::Etat>(e.valeur); });
  ASSERT_EQ(sans_etats.size(), 3u);
  const auto* courrier = std::get_if<EvenementDirect::Courrier>(&sans_etats[0].valeur);
  ASSERT_TRUE(courrier);
  EXPECT_EQ(*courrier, (EvenementDirect::Courrier{{1, 2}, -3, false, true}));
  EXPECT_TRUE(std::holds_alternative<EvenementDirect::Releve>(sans_etats[1].valeur));
  const auto* communaute = std::get_if<EvenementDirect::Communaute>(&sans_etats[2].valeur);
  ASSERT_TRUE(communaute);
  EXPECT_EQ(communaute->evenement.communaute[0], 9);
  EXPECT_EQ(banc.compter("direct : reçu « pret »"), 1u);
  EXPECT_EQ(banc.compter("direct : reçu « ? »"), 1u);
  EXPECT_EQ(banc.compter("direct : reçu « battement »"), 0u);
  // Nothing of this ended the connection.
  EXPECT_EQ(connexions_pretes(), 1u);
}

TEST_F(LiaisonDirecteTest, UnDepotArriveEnCourrier) {
  Banc banc(client_, appareil_.acces, 20ms);
  demarrer_liaison_directe(banc.liaison);
  ASSERT_TRUE(banc.attendre_pret());
  // A token of the mailbox, then a deposit by anyone holding it.
  const std::string jeton = donnees::encoder_base64(std::vector<std::uint8_t>(32, 5));
  auto jetons = essais::executer(requete_relais_scellee(
      client_, "/v1/boite/jetons",
      ValeurRequete::objet({{"ajouter", ValeurRequete::tableau({jeton})}, {"retirer", ValeurRequete::tableau()}}),
      &appareil_.acces));
  ASSERT_TRUE(jetons) << forme_de_journal(jetons.error());
  auto depot = essais::executer(requete_relais_scellee(
      client_, "/v1/depot",
      ValeurRequete::objet({{"boite", donnees::encoder_base64(appareil_.acces.boite)},
                            {"jeton", jeton},
                            {"enveloppe", "AAECAw=="},
                            {"ephemere", false},
                            {"silencieux", false}})));
  ASSERT_TRUE(depot) << forme_de_journal(depot.error());
  auto recu = banc.attendre([](const EvenementDirect& e) { return std::holds_alternative<EvenementDirect::Courrier>(e.valeur); });
  ASSERT_TRUE(recu);
  const auto& courrier = std::get<EvenementDirect::Courrier>(recu->valeur);
  EXPECT_EQ(courrier.enveloppe, (protocole::Octets{0, 1, 2, 3}));
  EXPECT_TRUE(courrier.sonne);
  EXPECT_GE(courrier.rang, 0);
}

TEST_F(LiaisonDirecteTest, FinsDeConnexionEtReprise) {
  struct Cas {
    std::string_view nom;
    std::function<void(LiaisonDirecteTest&)> provoquer;
    std::string_view ligne;
  };
  const protocole::Octets brut27(27, 1);
  const Cas cas[] = {
      {"fermeture par le relais", [](LiaisonDirecteTest& t) { t.direct({{"fermer", true}}); },
       "(il avait été prêt), nouvel essai dans 1 s"},
      {"trame texte", [](LiaisonDirecteTest& t) { t.direct({{"texte", "{}"}}); },
       "direct : erreur : Réponse illisible du relais."},
      {"trame de 27 octets", [&](LiaisonDirecteTest& t) { t.direct({{"brut", donnees::encoder_base64(brut27)}}); },
       "direct : erreur : Réponse illisible du relais."},
      {"compte de trames faux",
       [](LiaisonDirecteTest& t) {
         t.direct({{"decaler_n", 1}, {"envoyer", ValeurRequete::objet({{"type", "releve"}})}});
       },
       "direct : erreur : Réponse illisible du relais."},
  };
  Banc banc(client_, appareil_.acces, 20ms);
  demarrer_liaison_directe(banc.liaison);
  ASSERT_TRUE(banc.attendre_pret());
  std::size_t fins = 0;
  for (const auto& c : cas) {
    const auto avant = banc.compter(c.ligne);
    c.provoquer(*this);
    EXPECT_TRUE(banc.attendre_pret(false)) << c.nom;
    EXPECT_TRUE(banc.attendre_ligne(c.ligne, 5s, avant + 1)) << c.nom;
    ++fins;
    // Back after the first wait of the back-off.
    EXPECT_TRUE(banc.attendre_pret()) << c.nom;
    EXPECT_EQ(banc.compter("direct : prêt"), fins + 1) << c.nom;
  }
}

TEST_F(LiaisonDirecteTest, AppareilInconnuJamaisPretEtAttentesQuiDoublent) {
  auto inconnu = essais::acces_de(appareil_.paire, protocole::Octets(32, 0xee));
  Banc banc(client_, inconnu, 10ms);
  demarrer_liaison_directe(banc.liaison);
  ASSERT_TRUE(banc.attendre_ligne("(jamais prêt), nouvel essai dans 4 s"));
  const auto lignes = banc.lignes();
  ASSERT_GE(lignes.size(), 6u);
  EXPECT_EQ(lignes[0], "direct : erreur : Le relais ne reconnaît pas cet appareil.");
  EXPECT_EQ(lignes[2], "direct : erreur : Le relais ne reconnaît pas cet appareil.");
  const std::string_view attendues[] = {"(jamais prêt), nouvel essai dans 1 s", "(jamais prêt), nouvel essai dans 2 s",
                                        "(jamais prêt), nouvel essai dans 4 s"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(lignes[2 * i + 1].starts_with("direct : fermé après ")) << lignes[2 * i + 1];
    EXPECT_TRUE(lignes[2 * i + 1].ends_with(attendues[i])) << lignes[2 * i + 1];
  }
  EXPECT_FALSE(banc.attendre_pret(true, 50ms));
}

TEST_F(LiaisonDirecteTest, PingSansReponseFerme) {
  Banc banc(client_, appareil_.acces, 20ms);
  demarrer_liaison_directe(banc.liaison);
  ASSERT_TRUE(banc.attendre_pret());
  // The relay answers pings: several ping periods go by without an end.
  std::this_thread::sleep_for(1200ms);
  EXPECT_EQ(banc.compter("direct : pas de réponse au ping, fermé"), 0u);
  EXPECT_EQ(connexions_pretes(), 1u);
  direct({{"muet", true}});
  EXPECT_TRUE(banc.attendre_ligne("direct : pas de réponse au ping, fermé"));
  EXPECT_TRUE(banc.attendre_pret());
}

// A second of 100 ms: with 10 ms, a loaded machine answered a ping later
// than its 50 ms allowance, and the ping check closed the connection first.
TEST_F(LiaisonDirecteTest, SilenceApresBattementFerme) {
  Banc banc(client_, appareil_.acces, 100ms);
  demarrer_liaison_directe(banc.liaison);
  ASSERT_TRUE(banc.attendre_pret());
  direct({{"envoyer", ValeurRequete::objet({{"type", "battement"}})}});
  EXPECT_TRUE(banc.attendre_ligne("direct : muette depuis plus de 60 s, fermé", 30s));
  EXPECT_EQ(banc.compter("direct : pas de réponse au ping, fermé"), 0u);
}

TEST_F(LiaisonDirecteTest, CoupureSansEvenementNiLigne) {
  Banc banc(client_, appareil_.acces, 20ms);
  demarrer_liaison_directe(banc.liaison);
  ASSERT_TRUE(banc.attendre_pret());
  couper_liaison_directe(*banc.liaison.etat_partage);
  EXPECT_FALSE(liaison_en_cours(*banc.liaison.etat_partage));
  EXPECT_FALSE(banc.attendre_pret(false, 300ms));
  EXPECT_EQ(banc.compter("direct : fermé après"), 0u);
  for (int i = 0; i < 100 && connexions_pretes() != 0; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(connexions_pretes(), 0u);
  // Restarting a handle without a task starts one.
  relancer_liaison_directe(banc.liaison);
  EXPECT_TRUE(banc.attendre_pret());
}

// A loopback port on which nothing listens.
std::string adresse_fermee() {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t taille = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &taille);
  close(s);
  return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
}

TEST_F(LiaisonDirecteTest, RelanceDuranteLAttenteReconnecteAussitot) {
  auto injoignable = nouveau_client_relais(adresse_fermee(), relais_->cle());
  // Waits of 1 s, 2 s, ... at this scale.
  Banc banc(injoignable, appareil_.acces, 1000ms);
  demarrer_liaison_directe(banc.liaison);
  ASSERT_TRUE(banc.attendre_ligne("(jamais prêt), nouvel essai dans 1 s"));
  for (int i = 0; i < 100 && !liaison_en_attente(*banc.liaison.etat_partage); ++i) std::this_thread::sleep_for(2ms);
  ASSERT_TRUE(liaison_en_attente(*banc.liaison.etat_partage));
  banc.vus.clear();
  ASSERT_TRUE(banc.attendre_pret(false, 100ms));
  relancer_liaison_directe(banc.liaison);
  // An `Etat` false from the restart, then a new attempt at once: a fresh
  // task starts its waits at 1 s again.
  EXPECT_TRUE(banc.attendre_pret(false, 500ms));
  EXPECT_TRUE(banc.attendre_ligne("(jamais prêt), nouvel essai dans 1 s", 500ms, 2));
  EXPECT_TRUE(liaison_en_cours(*banc.liaison.etat_partage));
}

TEST_F(LiaisonDirecteTest, CoupureDurantLAttenteNeTuePasLaConnexionSuivante) {
  auto injoignable = nouveau_client_relais(adresse_fermee(), relais_->cle());
  Banc attente(injoignable, appareil_.acces, 1000ms);
  demarrer_liaison_directe(attente.liaison);
  for (int i = 0; i < 500 && !liaison_en_attente(*attente.liaison.etat_partage); ++i) std::this_thread::sleep_for(2ms);
  ASSERT_TRUE(liaison_en_attente(*attente.liaison.etat_partage));
  couper_liaison_directe(*attente.liaison.etat_partage);
  EXPECT_FALSE(liaison_en_attente(*attente.liaison.etat_partage));

  // The same shared state, now started towards the live relay.
  Banc banc(client_, appareil_.acces, 20ms);
  banc.liaison.etat_partage = attente.liaison.etat_partage;
  demarrer_liaison_directe(banc.liaison);
  ASSERT_TRUE(banc.attendre_pret());
  relancer_liaison_directe(banc.liaison);
  EXPECT_FALSE(banc.attendre_pret(false, 300ms));
  EXPECT_EQ(banc.compter("direct : prêt"), 1u);
  EXPECT_EQ(connexions_pretes(), 1u);
}

}  // namespace
}  // namespace orvath::coeur::relais
