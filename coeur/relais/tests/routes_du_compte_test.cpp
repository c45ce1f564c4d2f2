// The account's relay clients against the local relay: push registration
// with its once-a-day rule, device removal with the local erasure,
// moderation, GIF and model routes.

// Under the sanitizers g++ 12 wrongly reports a settings value moved into
// the settings' optional as maybe uninitialised, inside the library's
// headers; the warning is turned off before they are read.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <gtest/gtest.h>

#include "coeur/reglages.hpp"
#include "coeur/relais/routes_du_compte.hpp"
#include "coeur/relais/tests/appareils_contre_relais.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/magasin.hpp"
#include "protocole/hachage.hpp"

namespace orvath::coeur::relais {
namespace {

using donnees::ValeurRequete;
using enum GenreErreurDuRelais;
using essais::executer;

// Runs a task that gives no result.
void lancer(boost::asio::awaitable<void> tache) {
  executer([](boost::asio::awaitable<void> t) -> boost::asio::awaitable<int> {
    co_await std::move(t);
    co_return 0;
  }(std::move(tache)));
}

TEST(ErreurGif, TexteOuAucun) {
  EXPECT_EQ(erreur_gif(ErreurDuRelais::de(TropDEssais)), "Trop de GIF demandés : réessayez dans un moment.");
  EXPECT_EQ(erreur_gif(ErreurDuRelais::invalide("indisponible")), std::nullopt);
  EXPECT_EQ(erreur_gif(ErreurDuRelais::de(Illisible)), std::nullopt);
  EXPECT_EQ(erreur_gif(ErreurDuRelais::invalide("autre")), texte_erreur_relais(ErreurDuRelais::invalide("autre")));
  EXPECT_EQ(erreur_gif(ErreurDuRelais::de(Refuse)), "Le relais refuse.");
}

TEST(EmpreinteDeNotifications, TexteSansEspaceEnTrop) {
  const protocole::Octets boite{1, 2, 3};
  const auto attendu = [](std::string_view texte) {
    return protocole::en_hexa(protocole::empreinte(protocole::octets_du_texte(texte)));
  };
  EXPECT_EQ(empreinte_de_notifications({"fcm", "abc", std::nullopt}, boite, "https://r"),
            attendu("fcm abc AQID https://r"));
  EXPECT_EQ(empreinte_de_notifications({"fcm", "abc", "v"}, boite, "https://r"), attendu("fcm abc v AQID https://r"));
  EXPECT_EQ(empreinte_de_notifications({"fcm", "abc", std::nullopt}, boite, "https://r").size(), 64u);
}

class CompteContreRelais : public essais::AppareilsContreRelais {
 protected:
  CompteContreRelais() : AppareilsContreRelais(1) {}
  void SetUp() override {
    AppareilsContreRelais::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    reglages = std::make_unique<Reglages>(dossier / "reglages.plist", std::make_shared<donnees::Magasin>());
    relais->journal();
  }

  std::size_t requetes() { return relais->journal().size(); }

  orvath::essais::DossierTemporaire dossier;
  std::unique_ptr<Reglages> reglages;
};

TEST_F(CompteContreRelais, NotificationsEnregistreesUneFoisParJour) {
  const EnregistrementPush push{"fcm", "abc", "v"};
  const double t = 800'000'000;
  lancer(enregistrer_notifications(*client, alice->acces, push, *reglages, t));
  ASSERT_EQ(requetes(), 1u);
  EXPECT_EQ(donnees::ecrire_json_compact(*etat_de_boite().trouver("notifications")),
            R"({"canal":"fcm","jeton":"abc","voip":"v"})");
  const auto empreinte = empreinte_de_notifications(push, alice->acces.boite, client->adresse());
  EXPECT_EQ(reglages->lire(reglage_notifications), donnees::ValeurPlist(empreinte));
  EXPECT_EQ(reglages->lire(reglage_date_notifications), donnees::ValeurPlist(donnees::DatePlist{t}));

  lancer(enregistrer_notifications(*client, alice->acces, push, *reglages, t + 86399));
  EXPECT_EQ(requetes(), 0u);
  lancer(enregistrer_notifications(*client, alice->acces, std::nullopt, *reglages, t + 90000));
  EXPECT_EQ(requetes(), 0u);
  lancer(enregistrer_notifications(*client, alice->acces, push, *reglages, t + 86400));
  EXPECT_EQ(requetes(), 1u);
  // A stored date later than now does not hold the registration back.
  lancer(enregistrer_notifications(*client, alice->acces, push, *reglages, t));
  EXPECT_EQ(requetes(), 1u);

  // Another token, without VoIP: sent at once, no "voip" member.
  const EnregistrementPush autre{"fcm", "def", std::nullopt};
  lancer(enregistrer_notifications(*client, alice->acces, autre, *reglages, t + 10));
  EXPECT_EQ(requetes(), 1u);
  EXPECT_EQ(donnees::ecrire_json_compact(*etat_de_boite().trouver("notifications")),
            R"({"canal":"fcm","jeton":"def","voip":null})");

  // A refused registration changes nothing of what is stored.
  const auto avant = reglages->lire(reglage_notifications);
  injecter("/v1/appareil/notifications", 500);
  lancer(enregistrer_notifications(*client, alice->acces, push, *reglages, t + 20));
  EXPECT_EQ(reglages->lire(reglage_notifications), avant);
  EXPECT_EQ(reglages->lire(reglage_date_notifications), donnees::ValeurPlist(donnees::DatePlist{t + 10}));
}

struct Appels {
  std::vector<std::string> suite;
  std::optional<std::optional<std::string>> probleme;
};

ServicesDEffacement services_notes(Appels& appels) {
  ServicesDEffacement s;
  s.vider_tables_du_moteur = [&] { appels.suite.push_back("tables"); };
  s.vider_vignettes = [&] { appels.suite.push_back("vignettes"); };
  s.effacer_cle_de_signature = [&] { appels.suite.push_back("signature"); };
  s.effacer_secret_du_compte = [&](std::string_view nom) { appels.suite.push_back("compte:" + std::string(nom)); };
  s.oublier_annuaire = [&] { appels.suite.push_back("annuaire"); };
  s.effacer_secret = [&](std::string_view nom) { appels.suite.push_back("secret:" + std::string(nom)); };
  s.liste_des_communautes = [] { return std::vector<std::string>{"c1", "c2"}; };
  s.retirer_communaute = [&](const std::string& id) { appels.suite.push_back("communaute:" + id); };
  s.marquer_compte_vide = [&](std::optional<std::string> p) { appels.probleme = std::move(p); };
  return s;
}

void remplir_le_compte(const orvath::essais::DossierTemporaire& racine) {
  for (const char* nom : {"compte/reception", "compte/reception.verrou", "compte/etat", "compte/accuses",
                          "compte/recus/1", "compte/de-cote/2", "compte/apercus/3", "compte/annuaire",
                          "compte/communautes", "compte/suggestions.json", "compte/garde", "sauvegarde/messagerie.zerval"}) {
    racine.ecrire(nom);
  }
}

TEST_F(CompteContreRelais, SuppressionDeLAppareilEffaceToutEtVideLaBoite) {
  remplir_le_compte(dossier);
  reglages->ecrire("messagerie-sauvegarde-messages", donnees::ValeurPlist(true));
  Appels appels;
  auto issue = executer(supprimer_cet_appareil(*client, alice->acces, dossier / "compte", *reglages, services_notes(appels)));
  EXPECT_TRUE(issue);
  // Only the file that is not the account's erased data stays.
  std::vector<std::string> restants;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dossier.chemin())) {
    restants.push_back(std::filesystem::relative(e.path(), dossier.chemin()).string());
  }
  std::sort(restants.begin(), restants.end());
  EXPECT_EQ(restants, (std::vector<std::string>{"compte", "compte/garde", "reglages.plist", "sauvegarde"}));
  EXPECT_EQ(appels.suite,
            (std::vector<std::string>{"tables", "vignettes", "signature", "compte:entropy", "compte:device",
                                      "compte:backup", "compte:invitations", "compte:pendingContacts",
                                      "compte:callTokens", "annuaire", "secret:partage", "communaute:c1",
                                      "communaute:c2"}));
  ASSERT_TRUE(appels.probleme);
  EXPECT_FALSE(*appels.probleme);
  EXPECT_EQ(reglages->lire(reglage_sauvegarde_systeme), donnees::ValeurPlist(false));
  EXPECT_FALSE(reglages->lire("messagerie-sauvegarde-messages"));
  // The relay dropped the mailbox.
  EXPECT_FALSE(etat_de_boite().trouver("jetons"));
}

TEST_F(CompteContreRelais, SuppressionRefuseeParLeRelaisEffaceQuandMeme) {
  remplir_le_compte(dossier);
  injecter("/v1/appareil/supprimer", 503);
  Appels appels;
  auto issue = executer(supprimer_cet_appareil(*client, alice->acces, dossier / "compte", *reglages, services_notes(appels)));
  ASSERT_FALSE(issue);
  EXPECT_EQ(issue.error(), texte_erreur_relais(ErreurDuRelais::invalide("erreur 503")));
  ASSERT_TRUE(appels.probleme && *appels.probleme);
  EXPECT_EQ(**appels.probleme, issue.error());
  EXPECT_FALSE(std::filesystem::exists(dossier / "compte" / "reception"));
  EXPECT_FALSE(std::filesystem::exists(dossier / "sauvegarde" / "messagerie.zerval"));
  EXPECT_TRUE(etat_de_boite().trouver("jetons"));
}

TEST(SauvegardeSysteme, FichierDuDossierParentEffaceSeulementQuandCoupee) {
  orvath::essais::DossierTemporaire dossier;
  Reglages reglages(dossier / "reglages.plist", std::make_shared<donnees::Magasin>());
  dossier.ecrire("sauvegarde/messagerie.zerval");
  regler_sauvegarde_systeme(reglages, dossier / "compte", true);
  EXPECT_TRUE(std::filesystem::exists(dossier / "sauvegarde" / "messagerie.zerval"));
  EXPECT_EQ(reglages.lire(reglage_sauvegarde_systeme), donnees::ValeurPlist(true));
  regler_sauvegarde_systeme(reglages, dossier / "compte", false);
  EXPECT_FALSE(std::filesystem::exists(dossier / "sauvegarde" / "messagerie.zerval"));
  // Again, with the file gone: no error.
  regler_sauvegarde_systeme(reglages, dossier / "compte", false);
  EXPECT_EQ(reglages.lire(reglage_sauvegarde_systeme), donnees::ValeurPlist(false));
}

TEST_F(CompteContreRelais, ModerationGifEtModeles) {
  auto statut = executer(requete_moderation(*client, alice->acces, "/v1/moderation/statut",
                                            ValeurRequete::objet({{"identite", "AA=="}})));
  ASSERT_TRUE(statut) << statut.error();
  EXPECT_EQ(donnees::ecrire_json_compact(*statut), R"({"moderateur":false})");
  auto exclure = executer(requete_moderation(*client, alice->acces, "/v1/moderation/exclure",
                                             ValeurRequete::objet({{"id", 1}})));
  EXPECT_EQ(exclure, std::unexpected(std::string("Le relais refuse.")));
  auto signalements = executer(requete_moderation(*client, alice->acces, "/v1/moderation/signalements",
                                                  ValeurRequete::objet({{"tous", true}})));
  ASSERT_TRUE(signalements);
  EXPECT_EQ(donnees::ecrire_json_compact(*signalements), R"({"signalements":[]})");
  for (const char* chemin : {"/v1/moderation/photos", "/v1/moderation/classer", "/v1/moderation/lever"}) {
    EXPECT_EQ(executer(requete_moderation(*client, alice->acces, chemin, ValeurRequete::objet())),
              std::unexpected(std::string("Le relais refuse.")))
        << chemin;
  }
  // Signed: the relay saw the mailbox on every moderation request.
  for (const auto& requete : relais->journal()) {
    if (requete.trouver("chemin")->comme_texte()->starts_with("/v1/moderation/")) {
      EXPECT_EQ(requete.trouver("signee")->comme_booleen(), std::optional<bool>(true));
    }
  }

  // This relay has no GIFs: no text, the caller shows its own.
  for (const char* chemin : {"/v1/gif/tendances", "/v1/gif/fichier"}) {
    auto gif = executer(requete_gif(*client, chemin, ValeurRequete::objet()));
    ASSERT_FALSE(gif);
    EXPECT_EQ(gif.error(), std::nullopt) << chemin;
  }
  injecter("/v1/gif/recherche", 429);
  auto trop = executer(requete_gif(*client, "/v1/gif/recherche", ValeurRequete::objet({{"q", "chat"}})));
  ASSERT_FALSE(trop);
  EXPECT_EQ(trop.error(), "Trop de GIF demandés : réessayez dans un moment.");

  const SourceDeModelesDuRelais source(*client, alice->acces);
  auto catalogue = executer(source.catalogue_des_modeles());
  ASSERT_TRUE(catalogue);
  EXPECT_TRUE(catalogue->empty());
  auto morceau = executer(source.morceau_de_modele("m", "1", "poids.gguf", 0, 1024));
  ASSERT_FALSE(morceau);
  EXPECT_EQ(morceau.error(), ErreurDeModele(ErreurDuRelais::de(Introuvable)));
}

TEST_F(CompteContreRelais, ModelesReponsesIncompletes) {
  const SourceDeModelesDuRelais source(*client, alice->acces);
  for (const char* corps : {R"({"donnees":5})", R"({"donnees":"@@"})", R"({})"}) {
    relais->controler(ValeurRequete::objet({{"commande", "injecter"}, {"genre", "statut"}, {"chemin", "/v1/modele/morceau"},
                                            {"statut", 200}, {"corps", *donnees::lire_json_general(corps)}}));
    auto morceau = executer(source.morceau_de_modele("m", "1", "f", 0, 1));
    ASSERT_FALSE(morceau) << corps;
    EXPECT_EQ(morceau.error(), ErreurDeModele(ReponseIncomplete{})) << corps;
  }
  relais->controler(ValeurRequete::objet({{"commande", "injecter"}, {"genre", "statut"}, {"chemin", "/v1/modele/morceau"},
                                          {"statut", 200}, {"corps", *donnees::lire_json_general(R"({"donnees":"AQI="})")}}));
  auto bon = executer(source.morceau_de_modele("m", "1", "f", 0, 2));
  ASSERT_TRUE(bon);
  EXPECT_EQ(*bon, (protocole::Octets{1, 2}));
  relais->controler(ValeurRequete::objet({{"commande", "injecter"}, {"genre", "statut"}, {"chemin", "/v1/modele/catalogue"},
                                          {"statut", 200}, {"corps", *donnees::lire_json_general(R"({"modeles":{}})")}}));
  auto catalogue = executer(source.catalogue_des_modeles());
  ASSERT_FALSE(catalogue);
  EXPECT_EQ(catalogue.error(), ErreurDeModele(ReponseIncomplete{}));
}

}  // namespace
}  // namespace orvath::coeur::relais
