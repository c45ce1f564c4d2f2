// The engine's send against the local relay: sessions opened once per
// device, envelopes that the recipient opens, the outcome lists and the
// device sets, and the calm devices of ephemeral sends.

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "coeur/messagerie/entretien_des_pre_cles.hpp"
#include "coeur/messagerie/envois_directs.hpp"
#include "coeur/messagerie/inscription_appareil.hpp"
#include "coeur/messagerie/moteur.hpp"
#include "coeur/messagerie/tests/appareil_inscrit.hpp"
#include "coeur/messagerie/tests/banc_de_l_executeur.hpp"
#include "coeur/messagerie/tests/execution_bornee.hpp"
#include "coeur/messagerie/tests/hote_de_test.hpp"
#include "coeur/messagerie/tests/outils_du_registre.hpp"
#include "coeur/messagerie/tests/reserve_simple.hpp"
#include "coeur/relais/routes.hpp"
#include "coeur/relais/tests/relais_local.hpp"
#include "coeur/relais/tests/suite_avec_relais.hpp"
#include "protocole/cliquet.hpp"
#include "protocole/compte.hpp"

namespace orvath::coeur::messagerie {
namespace {

using donnees::ValeurRequete;
using essais::executer_borne;
using protocole::Octets;
using relais::essais::RelaisLocal;

const double t0 = essais::midi_ms / 1000.0 - 978307200.0;

using essais::AppareilInscrit;

class MoteurTest : public relais::essais::SuiteAvecRelais {
 protected:
  static void SetUpTestSuite() {
    SuiteAvecRelais::SetUpTestSuite();
    if (!relais_ || !relais_->pret()) return;
    reserve_ = new essais::ReserveSimple();
    dossier_b_ = new orvath::essais::DossierTemporaire();
    b_ = new AppareilInscrit(inscrire(0xB0, dossier_b_->chemin()));
  }
  static void TearDownTestSuite() {
    delete b_;
    delete dossier_b_;
    delete reserve_;
    b_ = nullptr;
    SuiteAvecRelais::TearDownTestSuite();
  }
  static AppareilInscrit inscrire(std::uint8_t octet, const std::filesystem::path& dossier) {
    auto a = essais::inscrire_appareil_d_essai(relais_->client(), reserve_->expediteur(), octet, dossier, t0);
    EXPECT_TRUE(a.publie);
    return a;
  }

  void SetUp() override {
    SuiteAvecRelais::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    a_ = std::make_unique<AppareilInscrit>(inscrire(0xA0, dossier_a.chemin()));
    IdentiteDuMoteur identite{a_->identite, a_->carte.numero, a_->carte.boite, a_->compte.acces};
    moteur = std::make_shared<Moteur>(identite, relais_->client(), essais::registre_dans_boite(dossier_moteur.chemin(), a_->carte.boite),
                                      a_->accord, [this] { return horloge; });
    relais_->journal();
  }

  std::vector<std::string> chemins_journal() {
    return relais_->chemins_du_journal();
  }

  Envoi envoi(std::string_view genre = "texte") {
    return nouvel_envoi(genre, b_->identite, protocole::octets_du_texte("bonjour"));
  }
  BilanDEnvoi envoyer(Envoi e, std::vector<DestinataireAppareil> cibles, bool ephemere = false) {
    return executer_borne(envoyer_par_moteur(moteur, std::move(e), std::move(cibles), ephemere, false));
  }

  // What B finds in its mailbox, opened as B.
  std::vector<protocole::MessageDeCompte> ouvrir_chez_b() {
    auto releve = executer_borne(relais::relever_boite(b_->compte.client, std::nullopt, 100, std::nullopt, b_->compte.acces));
    EXPECT_TRUE(releve);
    auto etat = *executer_borne(copie_du_registre_de_reception(b_->compte.registre));
    protocole::ReservePreCles reserve;
    for (const auto& s : etat.moteur.pre_cles.signees) reserve.signees.push_back({s.id, s.secret});
    for (const auto& [id, secret] : etat.moteur.pre_cles.uniques) reserve.uniques.push_back({id, secret});
    const std::shared_ptr<const protocole::PaireKemHybride> accords[] = {b_->accord};
    const AppareilInscrit& a = *a_;
    protocole::EntreesDOuverture entrees;
    entrees.accords = accords;
    entrees.identite = b_->identite;
    entrees.appareil = b_->carte.numero;
    entrees.boite = b_->carte.boite;
    entrees.trouver_appareil = [&a](protocole::VueOctets, protocole::VueOctets)
        -> std::optional<protocole::AppareilExpediteur> {
      return protocole::AppareilExpediteur{a.carte.numero, Octets(a.paire->publique().begin(), a.paire->publique().end()),
                                           Octets(a.accord->publique().begin(), a.accord->publique().end())};
    };
    protocole::TableDeSessions sessions;
    entrees.sessions = &sessions;
    entrees.pre_cles = &reserve;
    entrees.maintenant_ms = essais::midi_ms;
    std::vector<protocole::MessageDeCompte> contenus;
    for (const auto& e : releve->enveloppes) {
      auto ouverte = protocole::pas_de_cliquet(e.enveloppe, entrees);
      EXPECT_TRUE(ouverte);
      if (!ouverte) continue;
      protocole::ranger_session(ouverte->etat, true, sessions);
      contenus.push_back(ouverte->contenu);
    }
    std::vector<std::int64_t> rangs;
    for (const auto& e : releve->enveloppes) rangs.push_back(e.rang);
    executer_borne(relais::accuser_boite(b_->compte.client, rangs, b_->compte.acces));
    return contenus;
  }

  static inline essais::ReserveSimple* reserve_ = nullptr;
  static inline orvath::essais::DossierTemporaire* dossier_b_ = nullptr;
  static inline AppareilInscrit* b_ = nullptr;
  orvath::essais::DossierTemporaire dossier_a;
  orvath::essais::DossierTemporaire dossier_moteur;
  std::unique_ptr<AppareilInscrit> a_;
  std::chrono::steady_clock::time_point horloge{std::chrono::hours(1000)};
  std::shared_ptr<Moteur> moteur;
};

TEST_F(MoteurTest, CetAppareilSeulNeTouchePasAuRegistre) {
  DestinataireAppareil soi = b_->destinataire();
  soi.appareil = a_->carte.numero;
  EXPECT_EQ(envoyer(envoi(), {soi}), BilanDEnvoi{});
  EXPECT_FALSE(std::filesystem::exists(dossier_moteur / "reception"));
  EXPECT_TRUE(chemins_journal().empty());
}

TEST_F(MoteurTest, LeDestinataireOuvreCeQuiEstEnvoye) {
  const Envoi e = envoi();
  const BilanDEnvoi bilan = envoyer(e, {b_->destinataire()});
  EXPECT_EQ(bilan.deposes, std::vector<Octets>{b_->carte.numero});
  EXPECT_TRUE(bilan.echoues.empty());
  EXPECT_EQ(chemins_journal(), (std::vector<std::string>{"/v1/pre-cles/lire", "/v1/depot"}));

  // The second send uses the stored session: no pre-key read.
  envoyer(envoi(), {b_->destinataire()});
  EXPECT_EQ(chemins_journal(), (std::vector<std::string>{"/v1/depot"}));
  const auto contenus = ouvrir_chez_b();
  ASSERT_EQ(contenus.size(), 2u);
  EXPECT_EQ(protocole::ecrire_message_de_compte(contenus[0]), encoder_envoi(e));
}

TEST_F(MoteurTest, DixEnvoisSimultanesLisentLesPreClesUneFois) {
  boost::asio::io_context contexte(1);
  std::vector<BilanDEnvoi> bilans;
  for (int i = 0; i < 10; ++i) {
    boost::asio::co_spawn(contexte, envoyer_par_moteur(moteur, envoi(), {b_->destinataire()}, false, false),
                          [&bilans](std::exception_ptr, BilanDEnvoi b) { bilans.push_back(std::move(b)); });
  }
  essais::tourner_au_plus(contexte, [&] { return bilans.size() == 10; });
  for (const auto& b : bilans) EXPECT_EQ(b.deposes, std::vector<Octets>{b_->carte.numero});
  EXPECT_EQ(moteur->lectures_de_pre_cles(), 1u);
  EXPECT_EQ(ouvrir_chez_b().size(), 10u);
}

TEST_F(MoteurTest, RefusEtBoitePleineDansLesEnsembles) {
  envoyer(envoi(), {b_->destinataire()});
  const auto injecter = [](int statut) {
    relais_->controler(ValeurRequete::objet({{"commande", "injecter"}, {"genre", "statut"}, {"chemin", "/v1/depot"},
                                              {"statut", statut}, {"erreur", "non"}}));
  };
  const std::vector<Octets> b{b_->carte.numero};
  injecter(403);
  BilanDEnvoi bilan = envoyer(envoi(), {b_->destinataire()});
  EXPECT_EQ(bilan.echoues, b);
  EXPECT_EQ(bilan.injoignables, b);
  EXPECT_TRUE(bilan.pleines.empty());
  injecter(507);
  bilan = envoyer(envoi(), {b_->destinataire()});
  EXPECT_EQ(bilan.pleines, b);
  EXPECT_TRUE(bilan.injoignables.empty()) << "une autre erreur retire l'appareil des injoignables";
  bilan = envoyer(envoi(), {b_->destinataire()});
  EXPECT_EQ(bilan.deposes, b);
  EXPECT_TRUE(moteur->injoignables_actuels().empty());
  ouvrir_chez_b();
}

TEST_F(MoteurTest, EphemereJeteRendLAppareilCalmeTrenteSecondes) {
  // No direct connection at B: the relay throws ephemeral envelopes away.
  const std::vector<Octets> b{b_->carte.numero};
  BilanDEnvoi bilan = envoyer(envoi("ephemere"), {b_->destinataire()}, true);
  EXPECT_EQ(bilan.calmes, b);
  EXPECT_TRUE(bilan.deposes.empty() && bilan.echoues.empty());
  relais_->journal();
  horloge += std::chrono::seconds(29);
  EXPECT_EQ(envoyer(envoi("ephemere"), {b_->destinataire()}, true), BilanDEnvoi{});
  EXPECT_TRUE(chemins_journal().empty());
  horloge += std::chrono::seconds(1);
  EXPECT_EQ(envoyer(envoi("ephemere"), {b_->destinataire()}, true).calmes, b);
  // The same answer to an envelope that is not ephemeral counts as kept.
  relais_->controler(ValeurRequete::objet({{"commande", "injecter"}, {"genre", "statut"}, {"chemin", "/v1/depot"},
                                            {"statut", 200}, {"corps", ValeurRequete::objet({{"jetee", true}})}}));
  EXPECT_EQ(envoyer(envoi(), {b_->destinataire()}).deposes, b);
  ouvrir_chez_b();
}

TEST_F(MoteurTest, PreClesIntrouvablesEchouentSansDepot) {
  DestinataireAppareil inconnu = b_->destinataire();
  inconnu.boite = Octets(32, 0xEE);
  inconnu.appareil = Octets(16, 0xEE);
  const BilanDEnvoi bilan = envoyer(envoi(), {inconnu, b_->destinataire()});
  EXPECT_EQ(bilan.echoues, std::vector<Octets>{inconnu.appareil});
  EXPECT_EQ(bilan.deposes, std::vector<Octets>{b_->carte.numero});
  EXPECT_TRUE(bilan.injoignables.empty()) << "une lecture de pré-clés ratée ne touche pas aux ensembles";
  ouvrir_chez_b();
}


TEST_F(MoteurTest, EnvoisGroupesArriventTous) {
  const Envoi premier = envoi();
  const Envoi second = envoi("gif");
  executer_borne(envoyer_plusieurs(moteur, {{premier, {b_->destinataire()}}, {second, {b_->destinataire()}}}));
  auto contenus = ouvrir_chez_b();
  ASSERT_EQ(contenus.size(), 2u);
  std::vector<Octets> recus;
  for (const auto& c : contenus) recus.push_back(protocole::ecrire_message_de_compte(c));
  std::sort(recus.begin(), recus.end());
  std::vector<Octets> attendus{encoder_envoi(premier), encoder_envoi(second)};
  std::sort(attendus.begin(), attendus.end());
  EXPECT_EQ(recus, attendus);
}

TEST_F(MoteurTest, FileDEnvoiLivreApresUnRedemarrageSansRienEnvoyerDeuxFois) {
  const protocole::Identifiant16 conversation = essais::id16(0xC0);
  essais::BancDeLExecuteur banc;
  banc.destinataires[conversation] = {{b_->destinataire()}, {}};
  banc.envoyer_reel = [this](Envoi e, std::vector<DestinataireAppareil> p, std::vector<DestinataireAppareil> m,
                             bool s) { return envoyer_contenu(moteur, std::move(p), std::move(m), std::move(e), false, s); };
  banc.horloge = t0;
  const Envoi premier = envoi();
  const Envoi second = envoi();

  // The first one leaves while the relay is up.
  ASSERT_TRUE(file_d_envoi::mettre_en_file_d_envoi(banc.executeur, premier, essais::id16(1), conversation));
  ASSERT_TRUE(banc.tourner_jusqu_a([&] { return banc.executeur->file().empty(); }));
  EXPECT_EQ(banc.partis, std::vector<protocole::Identifiant16>{essais::id16(1)});

  // The relay fails every deposit: the second one waits on the back-off.
  relais_->controler(ValeurRequete::objet({{"commande", "injecter"}, {"genre", "statut"}, {"chemin", "/v1/depot"},
                                            {"statut", 503}, {"erreur", "panne"}, {"fois", 1000}}));
  ASSERT_TRUE(file_d_envoi::mettre_en_file_d_envoi(banc.executeur, second, essais::id16(2), conversation));
  ASSERT_TRUE(banc.tourner_jusqu_a([&] {
    return !banc.executeur->file().empty() && banc.executeur->file()[0].tentatives == 1 &&
           banc.executeur->en_cours().empty() && !banc.executeur->ecriture_en_cours();
  }));
  const auto ecrits = banc.ecrits();
  ASSERT_FALSE(ecrits.empty());

  // Restart from what the file holds, the relay up again.
  auto relu = file_d_envoi::lire_file_d_envoi(ecrits.back());
  ASSERT_TRUE(relu);
  ASSERT_EQ(relu->entrees.size(), 1u);
  relais_->controler(ValeurRequete::objet({{"commande", "oublier"}}));
  banc.redemarrer(std::move(*relu));
  banc.horloge = t0 + 2;
  banc.executeur->reveiller();
  ASSERT_TRUE(banc.tourner_jusqu_a([&] { return banc.executeur->file().empty(); }));
  EXPECT_EQ(banc.partis, (std::vector<protocole::Identifiant16>{essais::id16(1), essais::id16(2)}));

  // Later pumps send nothing more; B holds each message once.
  relais_->journal();
  banc.horloge = t0 + 4000;
  banc.executeur->reveiller();
  banc.tourner();
  EXPECT_TRUE(chemins_journal().empty());
  const auto contenus = ouvrir_chez_b();
  ASSERT_EQ(contenus.size(), 2u);
  EXPECT_EQ(protocole::ecrire_message_de_compte(contenus[0]), encoder_envoi(premier));
  EXPECT_EQ(protocole::ecrire_message_de_compte(contenus[1]), encoder_envoi(second));
}

}  // namespace
}  // namespace orvath::coeur::messagerie
