// Registration with proof of work, the pre-key routes and the pre-key
// upkeep, against the local relay.

#include <gtest/gtest.h>

#include <boost/asio/detached.hpp>

#include "coeur/messagerie/entretien_des_pre_cles.hpp"
#include "coeur/messagerie/inscription_appareil.hpp"
#include "coeur/messagerie/tests/execution_bornee.hpp"
#include "coeur/messagerie/tests/hote_de_test.hpp"
#include "coeur/messagerie/tests/outils_du_registre.hpp"
#include "coeur/messagerie/tests/reserve_simple.hpp"
#include "coeur/relais/routes.hpp"
#include "coeur/relais/routes_de_pre_cles.hpp"
#include "coeur/relais/tests/relais_local.hpp"
#include "coeur/relais/tests/suite_avec_relais.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "protocole/transport.hpp"

namespace orvath::coeur::messagerie {
namespace {

using donnees::ValeurRequete;
using essais::executer_borne;
using relais::essais::RelaisLocal;

constexpr double heure = 3600.0;
const double t0 = essais::midi_ms / 1000.0 - 978307200.0;

class InscriptionTest : public relais::essais::SuiteAvecRelais {
 protected:
  void SetUp() override {
    SuiteAvecRelais::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    relais_->controler(ValeurRequete::objet({{"commande", "regler"}, {"difficulte", 2}}));
    relais_->journal();
  }

  std::vector<std::string> chemins_journal() { return relais_->chemins_du_journal(); }

  // A registered device with its account view over a fresh registry.
  CompteDeLAppareil compte() {
    auto carte = executer_borne(inscrire_appareil("essai", hote, client, reserve.expediteur()));
    EXPECT_TRUE(carte);
    auto cles = cles_de_la_paire(essais::HoteDeTest::paire(carte->blob_signature));
    relais::AccesBoite acces{carte->boite, cles.signer_p256, cles.signer_mldsa};
    return CompteDeLAppareil{carte->numero, client, std::move(acces), essais::registre_dans(dossier.chemin())};
  }

  std::shared_ptr<essais::HoteDeTest> hote = std::make_shared<essais::HoteDeTest>();
  relais::ClientRelais client = relais_ ? relais_->client() : relais::ClientRelais();
  essais::ReserveSimple reserve;
  orvath::essais::DossierTemporaire dossier;
};

TEST_F(InscriptionTest, PreuveDeDifficulte16PuisCarteGardee) {
  relais_->controler(ValeurRequete::objet({{"commande", "regler"}, {"difficulte", 16}}));
  auto carte = executer_borne(inscrire_appareil("portable", hote, client, reserve.expediteur()));
  ASSERT_TRUE(carte) << texte_de_l_erreur(carte.error());
  EXPECT_EQ(carte->boite.size(), 32u);
  EXPECT_EQ(carte->numero.size(), 16u);
  EXPECT_EQ(carte->accord.size(), 96u);
  EXPECT_EQ(chemins_journal(), (std::vector<std::string>{"/v1/defi", "/v1/appareils"}));
  ASSERT_TRUE(hote->coffre.contains("device"));
  EXPECT_EQ(lire_carte_appareil(hote->coffre["device"]), *carte);

  auto encore = executer_borne(inscrire_appareil("portable", hote, client, reserve.expediteur()));
  ASSERT_TRUE(encore);
  EXPECT_EQ(*encore, *carte);
  EXPECT_TRUE(chemins_journal().empty()) << "un appareil inscrit ne demande plus rien";
}

TEST_F(InscriptionTest, Echecs) {
  // A demand of 40 bits is refused before any search.
  relais_->controler(ValeurRequete::objet({{"commande", "injecter"}, {"genre", "statut"}, {"chemin", "/v1/defi"},
                                            {"statut", 200}, {"corps", ValeurRequete::objet({{"defi", "AAAA"}, {"difficulte", 40}})}}));
  auto excessive = executer_borne(inscrire_appareil("a", hote, client, reserve.expediteur()));
  ASSERT_FALSE(excessive);
  const auto* r = std::get_if<ErreurDeMessagerie::Relais>(&excessive.error().genre);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->erreur.genre, relais::GenreErreurDuRelais::Invalide);

  // A mailbox of 31 bytes: unreadable, nothing stored.
  relais_->controler(ValeurRequete::objet({{"commande", "injecter"}, {"genre", "statut"}, {"chemin", "/v1/appareils"},
                                            {"statut", 200},
                                            {"corps", ValeurRequete::objet({{"boite", donnees::encoder_base64(protocole::Octets(31, 1))}})}}));
  auto courte = executer_borne(inscrire_appareil("a", hote, client, reserve.expediteur()));
  ASSERT_FALSE(courte);
  EXPECT_EQ(std::get<ErreurDeMessagerie::Relais>(courte.error().genre).erreur.genre,
            relais::GenreErreurDuRelais::Illisible);
  EXPECT_FALSE(hote->coffre.contains("device"));

  // The attempts above went on with the keys noted by the first one.
  EXPECT_EQ(hote->lignes, std::vector<std::string>(1, "inscription : reprise avec les clés déjà annoncées au relais"));

  // The vault refuses every write: the registration is not even noted, and
  // nothing reaches the relay.
  auto plein = std::make_shared<essais::HoteDeTest>();
  plein->ecriture_en_panne = true;
  relais_->journal();
  auto refusee = executer_borne(inscrire_appareil("a", plein, client, reserve.expediteur()));
  ASSERT_FALSE(refusee);
  EXPECT_EQ(std::get<ErreurDeMessagerie::Plateforme>(refusee.error().genre).texte, "coffre plein");
  EXPECT_EQ(plein->lignes,
            std::vector<std::string>(1, "inscription-en-cours n'a pas pu être écrit dans le coffre : coffre plein"));
  EXPECT_TRUE(chemins_journal().empty());
  // It refuses the card only: journaled, the card not stored.
  hote->lignes.clear();
  hote->ecriture_refusee = "device";
  auto carte_refusee = executer_borne(inscrire_appareil("a", hote, client, reserve.expediteur()));
  ASSERT_FALSE(carte_refusee);
  ASSERT_EQ(hote->lignes.size(), 2u);
  EXPECT_EQ(hote->lignes[1], "device n'a pas pu être écrit dans le coffre : coffre plein");
  EXPECT_FALSE(hote->coffre.contains("device"));
  hote->ecriture_refusee.clear();

  // An unreadable vault or record: locked.
  hote->ecriture_en_panne = false;
  hote->coffre["device"] = "{";
  auto verrouillee = executer_borne(inscrire_appareil("a", hote, client, reserve.expediteur()));
  ASSERT_FALSE(verrouillee);
  EXPECT_TRUE(std::holds_alternative<ErreurDeMessagerie::Verrouillee>(verrouillee.error().genre));
}

// The program killed after the relay registered the device but before the
// card was stored: the next start goes on with the same keys, and the relay
// holds one device, not two.
TEST_F(InscriptionTest, InscriptionInterrompueRepriseSansSecondAppareil) {
  const auto boites = [&] {
    return relais_->controler(ValeurRequete::objet({{"commande", "boites"}})).trouver("nombre")->comme_u64().value_or(0);
  };
  const auto avant = boites();
  hote->ecriture_refusee = "device";
  auto coupee = executer_borne(inscrire_appareil("portable", hote, client, reserve.expediteur()));
  ASSERT_FALSE(coupee);
  EXPECT_EQ(boites(), avant + 1) << "le relais a inscrit l'appareil";
  ASSERT_TRUE(hote->coffre.contains("inscription-en-cours"));
  const std::string note = hote->coffre["inscription-en-cours"];

  hote->ecriture_refusee.clear();
  relais_->journal();
  auto reprise = executer_borne(inscrire_appareil("portable", hote, client, reserve.expediteur()));
  ASSERT_TRUE(reprise) << texte_de_l_erreur(reprise.error());
  EXPECT_EQ(chemins_journal(), (std::vector<std::string>{"/v1/defi", "/v1/appareils"}));
  EXPECT_EQ(boites(), avant + 1) << "pas de second appareil";
  EXPECT_EQ(hote->lignes.back(), "inscription : reprise avec les clés déjà annoncées au relais");
  EXPECT_NE(note.find(donnees::encoder_base64(reprise->blob_signature)), std::string::npos) << "les mêmes clés";
  EXPECT_FALSE(hote->coffre.contains("inscription-en-cours")) << "la note part avec la carte";
  EXPECT_TRUE(hote->coffre.contains("device"));

  // The mailbox is the device's: a signed request with those keys works.
  auto cles = cles_de_la_paire(essais::HoteDeTest::paire(reprise->blob_signature));
  relais::AccesBoite acces{reprise->boite, cles.signer_p256, cles.signer_mldsa};
  auto demande = relais::requete_relais_scellee(
      client, "/v1/boite/jetons",
      ValeurRequete::objet({{"ajouter", ValeurRequete::tableau()}, {"retirer", ValeurRequete::tableau()}}), &acces);
  auto jetons = executer_borne(std::move(demande));
  EXPECT_TRUE(jetons) << relais::texte_erreur_relais(jetons.error());
}

// A card that does not open is set aside with a warning; the next call
// registers the device again.
TEST_F(InscriptionTest, CarteAbimeeMiseDeCote) {
  hote->abimes["device"] = "octets au hasard";
  auto abimee = executer_borne(inscrire_appareil("portable", hote, client, reserve.expediteur()));
  ASSERT_FALSE(abimee);
  const auto* a = std::get_if<ErreurDeMessagerie::Abimee>(&abimee.error().genre);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->texte,
            "la carte de cet appareil est abîmée (« device » ne s'ouvre pas) : elle est mise de côté sous "
            "device.illisible, et l'appareil s'inscrira de nouveau au prochain démarrage");
  EXPECT_EQ(texte_de_l_erreur(abimee.error()), a->texte);
  EXPECT_EQ(hote->avertissements, std::vector<std::string>{a->texte});
  EXPECT_EQ(hote->mis_de_cote["device.illisible"], "octets au hasard");
  EXPECT_TRUE(chemins_journal().empty());

  auto nouvelle = executer_borne(inscrire_appareil("portable", hote, client, reserve.expediteur()));
  ASSERT_TRUE(nouvelle) << texte_de_l_erreur(nouvelle.error());
  EXPECT_TRUE(hote->coffre.contains("device"));
}

TEST_F(InscriptionTest, RechercheAbandonneeSArrete) {
  // The search of a 32-bit proof stops once its registration is dropped:
  // the reserve is free again for the next job at once.
  relais_->controler(ValeurRequete::objet({{"commande", "injecter"}, {"genre", "statut"}, {"chemin", "/v1/defi"},
                                            {"statut", 200}, {"corps", ValeurRequete::objet({{"defi", "AAAA"}, {"difficulte", 32}})}}));
  {
    boost::asio::io_context contexte(1);
    boost::asio::co_spawn(contexte, inscrire_appareil("a", hote, client, reserve.expediteur()), boost::asio::detached);
    contexte.run_for(std::chrono::milliseconds(500));
  }
  const auto debut = std::chrono::steady_clock::now();
  executer_borne(dans_la_reserve(reserve.expediteur(), [] {}), std::chrono::seconds(10));
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(5));
}

TEST_F(InscriptionTest, EntretienDUnNouveauCompte) {
  CompteDeLAppareil c = compte();
  relais_->journal();
  auto fait = executer_borne(entretenir_pre_cles(c, t0, false));
  ASSERT_TRUE(fait) << texte_de_l_erreur(fait.error());
  EXPECT_EQ(chemins_journal(), (std::vector<std::string>{"/v1/pre-cles", "/v1/pre-cles"}));

  auto etat = executer_borne(copie_du_registre_de_reception(c.registre));
  ASSERT_TRUE(etat);
  const PreCles& p = etat->moteur.pre_cles;
  ASSERT_EQ(p.signees.size(), 1u);
  EXPECT_EQ(p.signees[0].id, 1u);
  EXPECT_EQ(p.signee_publiee, 1u);
  ASSERT_EQ(p.uniques.size(), 100u);
  EXPECT_EQ(p.uniques.front().first, 2u);
  EXPECT_EQ(p.uniques.back().first, 101u);
  EXPECT_EQ(p.prochain_id, 102u);
  EXPECT_EQ(etat->moteur.pre_cles_verifiees, t0);

  // What another device reads: signed pre-key 1, correctly signed over this
  // device's identifier, and the one-time pre-keys in publication order.
  const protocole::Octets jeton(32, 0x5a);
  ASSERT_TRUE(executer_borne(relais::regler_jetons_de_boite(client, std::vector<protocole::Octets>{jeton}, {}, c.acces)));
  auto lues = executer_borne(relais::lire_pre_cles(client, c.acces.boite, jeton));
  ASSERT_TRUE(lues);
  EXPECT_EQ(lues->signee.id, 1u);
  ASSERT_TRUE(lues->unique);
  EXPECT_EQ(lues->unique->id, 2u);
  const auto carte = lire_carte_appareil(hote->coffre["device"]);
  const auto paire = essais::HoteDeTest::paire(carte->blob_signature);
  EXPECT_TRUE(protocole::verifier_signature_en_deux(paire->publique(),
                                                    protocole::enonce_pre_cle(c.appareil, 1, lues->signee.publique),
                                                    lues->signee.signature_p256, lues->signee.signature_mldsa));
  const auto signee = cle_hybride_depuis_secret(p.signees[0].secret);
  ASSERT_TRUE(signee);
  EXPECT_EQ(lues->signee.publique, protocole::Octets(signee->publique().begin(), signee->publique().end()));

  // Within six hours: nothing at all; six hours later with a stock of 99
  // at the relay: only the first publication.
  relais_->journal();
  ASSERT_TRUE(executer_borne(entretenir_pre_cles(c, t0 + 6 * heure - 1, false)));
  EXPECT_TRUE(chemins_journal().empty());
  ASSERT_TRUE(executer_borne(entretenir_pre_cles(c, t0 + 6 * heure, false)));
  EXPECT_EQ(chemins_journal(), (std::vector<std::string>{"/v1/pre-cles"}));

  // Below 30 at the relay: a refill of ids 102 to 201.
  for (int i = 0; i < 70; ++i) ASSERT_TRUE(executer_borne(relais::lire_pre_cles(client, c.acces.boite, jeton)));
  ASSERT_TRUE(executer_borne(entretenir_pre_cles(c, t0 + 12 * heure, false)));
  auto apres = executer_borne(copie_du_registre_de_reception(c.registre));
  EXPECT_EQ(apres->moteur.pre_cles.uniques.back().first, 201u);
  EXPECT_EQ(apres->moteur.pre_cles.prochain_id, 202u);

  // A completion date in the future (clock set back) counts as due.
  relais_->journal();
  ASSERT_TRUE(executer_borne(entretenir_pre_cles(c, t0, false)));
  EXPECT_FALSE(chemins_journal().empty());
}

TEST_F(InscriptionTest, RotationDeLaPreCleSigneeEtStockPlafonne) {
  CompteDeLAppareil c = compte();
  ASSERT_TRUE(executer_borne(entretenir_pre_cles(c, t0, false)));
  // Seven days exactly: kept; half a second more: a new one.
  ASSERT_TRUE(executer_borne(entretenir_pre_cles(c, t0 + 604800.0, false)));
  EXPECT_EQ(executer_borne(copie_du_registre_de_reception(c.registre))->moteur.pre_cles.signees.size(), 1u);
  ASSERT_TRUE(executer_borne(entretenir_pre_cles(c, t0 + 604800.0 + 21600.5, false)));
  auto e = executer_borne(copie_du_registre_de_reception(c.registre));
  ASSERT_EQ(e->moteur.pre_cles.signees.size(), 2u);
  EXPECT_EQ(e->moteur.pre_cles.signee_publiee, e->moteur.pre_cles.signees.back().id);

  // 40 days on: the first signed pre-key goes when the third is made.
  ASSERT_TRUE(executer_borne(entretenir_pre_cles(c, t0 + 40 * 86400.0, false)));
  e = executer_borne(copie_du_registre_de_reception(c.registre));
  ASSERT_EQ(e->moteur.pre_cles.signees.size(), 2u);
  EXPECT_NE(e->moteur.pre_cles.signees.front().id, 1u);

  // A relay that keeps reporting an empty stock cannot make the stored
  // stock grow without end.
  relais_->controler(ValeurRequete::objet({{"commande", "injecter"}, {"genre", "statut"}, {"chemin", "/v1/pre-cles"},
                                            {"statut", 200}, {"corps", ValeurRequete::objet({{"uniques", 0}})}, {"fois", 100}}));
  for (int i = 0; i < 12; ++i) {
    const double t = t0 + 41 * 86400.0 + i * 21600.0;
    executer_borne(entretenir_pre_cles(c, t, false));
  }
  relais_->controler(ValeurRequete::objet({{"commande", "oublier"}}));
  e = executer_borne(copie_du_registre_de_reception(c.registre));
  EXPECT_EQ(e->moteur.pre_cles.uniques.size(), uniques_gardees_max);
}

TEST_F(InscriptionTest, PublicationRefuseeGardeLesSecretsEtLaDate) {
  CompteDeLAppareil c = compte();
  relais_->controler(ValeurRequete::objet({{"commande", "injecter"}, {"genre", "statut"}, {"chemin", "/v1/pre-cles"},
                                            {"statut", 403}, {"erreur", "non"}}));
  auto echec = executer_borne(entretenir_pre_cles(c, t0, false));
  ASSERT_FALSE(echec);
  auto e = executer_borne(copie_du_registre_de_reception(c.registre));
  EXPECT_EQ(e->moteur.pre_cles.signees.size(), 1u) << "la pré-clé signée est gardée avant d'être publiée";
  EXPECT_FALSE(e->moteur.pre_cles.signee_publiee);
  EXPECT_FALSE(e->moteur.pre_cles_verifiees);
}

TEST(RoutesDePreCles, Enregistrements) {
  protocole::PreCleSignee s{protocole::Octets(1600, 2), (std::uint64_t{1} << 63) + 5, {}, protocole::Octets(3, 4)};
  EXPECT_EQ(relais::decoder_pre_cle_signee_publiee(relais::encoder_pre_cle_signee(s))->id, s.id);
  using C = protocole::ChampCanonique;
  const protocole::Octets cle(1600, 1), courte(1599, 1), id8{0, 0, 0, 0, 0, 0, 1, 0}, id7(7, 0);
  EXPECT_FALSE(relais::decoder_pre_cle_signee_publiee(protocole::encoder_canonique({C::octets(id8), C::octets(cle), C::octets({})})));
  EXPECT_FALSE(relais::decoder_pre_cle_signee_publiee(
      protocole::encoder_canonique({C::octets(id8), C::octets(courte), C::octets({}), C::octets({})})));
  EXPECT_EQ(relais::lire_pre_cle_unique(protocole::encoder_canonique({C::octets(id8), C::octets(cle)}))->id, 256u);
  EXPECT_FALSE(relais::lire_pre_cle_unique(protocole::encoder_canonique({C::octets(id7), C::octets(cle)})));
  EXPECT_FALSE(relais::lire_pre_cle_unique(protocole::encoder_canonique({C::octets(id8), C::octets(courte)})));
  EXPECT_FALSE(relais::lire_pre_cle_unique(protocole::encoder_canonique({C::octets(id8), C::octets(cle), C::octets({})})));
}

}  // namespace
}  // namespace orvath::coeur::messagerie
