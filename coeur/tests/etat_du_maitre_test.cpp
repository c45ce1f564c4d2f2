// The master state: exclusive use, its accessors, and the services built on
// first use then shared.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "coeur/etat_du_maitre.hpp"
#include "coeur/horloge.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur {
namespace {

using donnees::ValeurRequete;

// A stand-in for a service owned by another module: only its identity
// matters here.
template <class T>
std::shared_ptr<T> service_d_essai() {
  auto porteur = std::make_shared<int>(0);
  return std::shared_ptr<T>(porteur, reinterpret_cast<T*>(porteur.get()));
}

class HorlogeDEssai final : public Horloge {
 public:
  std::int64_t decalage_horaire() const override {
    ++questions;
    return 7200;
  }
  mutable int questions = 0;
};

struct Branchements {
  int constructions_app = 0;
  int constructions_client = 0;
  std::int64_t decalage_vu = 0;
  std::shared_ptr<BranchementsDuMaitre> b = std::make_shared<BranchementsDuMaitre>();
};

std::unique_ptr<CelluleDuMaitre> cellule_d_essai(Branchements& br, std::shared_ptr<HorlogeDEssai> horloge = nullptr) {
  br.b->construire_app = [&br](const EntreesDeLApp& e) {
    ++br.constructions_app;
    br.decalage_vu = e.decalage_utc;
    auto app = std::make_shared<AppPartagee>();
    app->contexte.decalage_utc = e.decalage_utc;
    return app;
  };
  EtatDuMaitre etat;
  etat.dossier = "/donnees";
  etat.canal_par_defaut = "defaut";
  etat.horloge = horloge ? horloge : std::make_shared<HorlogeDEssai>();
  etat.branchements = br.b;
  etat.config_relais = [&br] {
    ++br.constructions_client;
    return service_d_essai<const ClientRelais>();
  };
  return std::make_unique<CelluleDuMaitre>(std::move(etat));
}

TEST(EtatDuMaitre, LeContexteDeLAppEstConstruitUneFoisPuisPartage) {
  Branchements br;
  auto horloge = std::make_shared<HorlogeDEssai>();
  auto cellule = cellule_d_essai(br, horloge);
  auto premiere = app_du_maitre(*cellule);
  auto seconde = app_du_maitre(*cellule);
  EXPECT_EQ(premiere, seconde);
  EXPECT_EQ(br.constructions_app, 1);
  EXPECT_EQ(br.decalage_vu, 7200);
  EXPECT_EQ(horloge->questions, 2) << "le décalage est demandé à chaque appel";
  ASSERT_NE(premiere->contexte.client_relais, nullptr);
  EXPECT_EQ(premiere->contexte.client_relais, cellule->emprunter()->client_relais) << "l'app a sa copie du client";
  EXPECT_EQ(br.constructions_client, 1);
}

TEST(EtatDuMaitre, LeClientDuRelaisEstConstruitUneFoisEtDonneALApp) {
  Branchements br;
  auto cellule = cellule_d_essai(br);
  auto app = std::make_shared<AppPartagee>();
  cellule->emprunter()->app = app;
  const auto premier = client_relais_du_maitre(*cellule->emprunter());
  const auto second = client_relais_du_maitre(*cellule->emprunter());
  EXPECT_EQ(premier, second);
  EXPECT_EQ(br.constructions_client, 1);
  EXPECT_EQ(app->contexte.client_relais, premier) << "l'app déjà construite reçoit le client";
  EXPECT_FALSE(static_cast<bool>(cellule->emprunter()->config_relais)) << "la configuration a servi";
}

TEST(EtatDuMaitre, LesCommunautesNeSontJamaisConstruitesParLeurAccesseur) {
  Branchements br;
  auto cellule = cellule_d_essai(br);
  EXPECT_EQ(communautes_du_maitre(*cellule), nullptr);
  EXPECT_EQ(moteur_du_maitre(*cellule), nullptr);
  EXPECT_EQ(migration_du_maitre(*cellule), nullptr);
  auto communautes = service_d_essai<EtatDesCommunautes>();
  cellule->emprunter()->communautes = communautes;
  EXPECT_EQ(communautes_du_maitre(*cellule), communautes);
}

// The frame of the services built on first use: built once, shared after;
// a failed build stores nothing and the next call builds again; a build may
// reach the master state itself, and a nested build of the same service is
// replaced by the outer one.
TEST(EtatDuMaitre, LeCadreDesServicesConstruitsALUsage) {
  Branchements br;
  auto cellule = cellule_d_essai(br);
  int tentatives = 0;
  std::shared_ptr<EtatMail> imbrique;
  br.b->construire_mail = [&](const std::filesystem::path& dossier, std::shared_ptr<PlateformeDuBureau>,
                              const ContexteDuMaitre& contexte)
      -> std::expected<std::shared_ptr<EtatMail>, std::string> {
    EXPECT_EQ(dossier, "/donnees");
    ++tentatives;
    if (tentatives == 1) return std::unexpected(std::string("la clé du mail n'est pas lisible (absente)"));
    if (tentatives == 2) {
      // The build reaches the master state, and the same builder, itself.
      EXPECT_EQ(app_du_maitre(*contexte.etat)->contexte.decalage_utc, 7200);
      imbrique = *service_mail_du_maitre(contexte);
    }
    return service_d_essai<EtatMail>();
  };
  ContexteDuMaitre contexte{FilDesSujets(), PoigneeReseau(), ExpediteurReserve(),
                            std::shared_ptr<CelluleDuMaitre>(cellule.get(), [](CelluleDuMaitre*) {})};
  auto echec = service_mail_du_maitre(contexte);
  ASSERT_FALSE(echec.has_value());
  EXPECT_EQ(echec.error(), "la clé du mail n'est pas lisible (absente)");
  EXPECT_EQ(cellule->emprunter()->mail, nullptr);

  auto construit = service_mail_du_maitre(contexte);
  ASSERT_TRUE(construit.has_value());
  EXPECT_EQ(tentatives, 3);
  EXPECT_NE(*construit, imbrique);
  EXPECT_EQ(cellule->emprunter()->mail, *construit) << "le service extérieur remplace l'imbriqué";
  EXPECT_EQ(*service_mail_du_maitre(contexte), *construit);
  EXPECT_EQ(tentatives, 3);
}

TEST(EtatDuMaitre, LePartageDePositionEtLaModerationSontPartages) {
  Branchements br;
  auto cellule = cellule_d_essai(br);
  int positions = 0;
  int moderations = 0;
  br.b->construire_position = [&](AppPartagee&) {
    ++positions;
    return service_d_essai<PartageDePosition>();
  };
  br.b->construire_moderation = [&](AppPartagee&) {
    ++moderations;
    return service_d_essai<EtatModeration>();
  };
  auto app = app_du_maitre(*cellule);
  EXPECT_EQ(partage_de_position(*cellule, *app), partage_de_position(*cellule, *app));
  EXPECT_EQ(objet_partage_du_maitre(*cellule, *app), objet_partage_du_maitre(*cellule, *app));
  EXPECT_EQ(positions, 1);
  EXPECT_EQ(moderations, 1);
  // The reload of the local data drops the slot: the next use builds anew,
  // while a holder keeps the old service.
  auto ancien = partage_de_position(*cellule, *app);
  cellule->emprunter()->position = nullptr;
  auto nouveau = partage_de_position(*cellule, *app);
  EXPECT_NE(ancien, nouveau);
  EXPECT_EQ(positions, 2);
}

struct CasDeJeton {
  const char* arguments;
  std::optional<std::pair<std::string, std::string>> enregistre;
  const char* erreur;
};

TEST(EtatDuMaitre, LeJetonDeNotification) {
  const CasDeJeton cas[] = {
      {R"({"jeton":"abc"})", std::pair<std::string, std::string>{"defaut", "abc"}, nullptr},
      {R"({"jeton":"abc","canal":"apns"})", std::pair<std::string, std::string>{"apns", "abc"}, nullptr},
      {R"({"jeton":"abc","canal":null})", std::pair<std::string, std::string>{"defaut", "abc"}, nullptr},
      {R"({"canal":"apns"})", std::nullopt, "Les données reçues ne se lisent pas : jeton"},
      {R"({"jeton":5})", std::nullopt, "Les données reçues ne se lisent pas : jeton"},
      {R"({"jeton":"abc","canal":3})", std::nullopt, "Les données reçues ne se lisent pas : canal"},
      {R"([])", std::nullopt, "Les données reçues ne se lisent pas : jeton"},
  };
  for (const CasDeJeton& c : cas) {
    SCOPED_TRACE(c.arguments);
    Branchements br;
    auto cellule = cellule_d_essai(br);
    auto arguments = donnees::lire_json_general(c.arguments);
    ASSERT_TRUE(arguments.has_value());
    auto resultat = noter_jeton_de_notification(*cellule, *arguments);
    if (c.erreur) {
      ASSERT_FALSE(resultat.has_value());
      EXPECT_EQ(resultat.error(), c.erreur);
    } else {
      EXPECT_TRUE(resultat.has_value());
    }
    EXPECT_EQ(cellule->emprunter()->enregistrement_notifications, c.enregistre);
  }
}

TEST(EtatDuMaitre, LeCanalDonneEstGardeTelQuel) {
  Branchements br;
  auto cellule = cellule_d_essai(br);
  EXPECT_EQ(canal_de_notification(std::string("fcm"), *cellule), "fcm");
  EXPECT_EQ(canal_de_notification(std::nullopt, *cellule), "defaut");
  EXPECT_EQ(canal_de_notification(std::string(), *cellule), "") << "un canal vide est un canal donné";
}

class EtatDuMaitreMort : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

void emprunter_deux_fois() {
  Branchements br;
  auto cellule = cellule_d_essai(br);
  auto etat = cellule->emprunter();
  (void)app_du_maitre(*cellule);
}

void emprunter_d_un_autre_fil() {
  Branchements br;
  auto cellule = cellule_d_essai(br);
  std::thread([&] { (void)cellule->emprunter(); }).join();
}

TEST_F(EtatDuMaitreMort, UnEmpruntImbriqueArreteLeProgramme) {
  EXPECT_DEATH(emprunter_deux_fois(), "l'état du maître est déjà emprunté");
}

TEST_F(EtatDuMaitreMort, UnEmpruntHorsDuFilArreteLeProgramme) {
  EXPECT_DEATH(emprunter_d_un_autre_fil(), "l'état du maître utilisé hors de son fil");
}

TEST_F(EtatDuMaitreMort, UnServiceNonBrancheArreteLeProgramme) {
  EXPECT_DEATH(
      {
        Branchements br;
        auto cellule = cellule_d_essai(br);
        auto app = app_du_maitre(*cellule);
        (void)partage_de_position(*cellule, *app);
      },
      "service du maître non branché : construire_position");
}

}  // namespace
}  // namespace orvath::coeur

namespace orvath::coeur {
namespace {

TEST(EtatDuMaitre, LeDirectNEstPretQuAvecLesMinuteries) {
  Branchements br;
  auto cellule = cellule_d_essai(br);
  bool pret = true;
  br.b->direct_pret = [&](const Minuteries&) { return pret; };
  EXPECT_FALSE(direct_ouvert(*cellule)) << "avant toute ouverture de compte";
  cellule->emprunter()->minuteries = service_d_essai<Minuteries>();
  EXPECT_TRUE(direct_ouvert(*cellule));
  pret = false;
  EXPECT_FALSE(direct_ouvert(*cellule));
}

}  // namespace
}  // namespace orvath::coeur
