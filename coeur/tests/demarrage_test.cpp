// The core start: the data folder, the cleanup of the first start, the
// sealing pass, the core start job and the readiness wait.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "coeur/demarrage.hpp"
#include "coeur/dossier_prive.hpp"
#include "coeur/fil/tests/outils_fil.hpp"
#include "coeur/tests/maitre_de_test.hpp"
#include "coeur/maitre.hpp"
#include "coeur/nettoyage_du_demarrage.hpp"
#include "coeur/plateforme_du_bureau.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "donnees/magasin.hpp"

namespace orvath::coeur {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orvath::essais::DossierTemporaire;
using Murale = std::chrono::system_clock;

class PlateformeDEssai final : public PlateformeDuBureau {
 public:
  PlateformeDEssai(fs::path dossier, fs::path temporaire, bool garder)
      : dossier_(std::move(dossier)), temporaire_(std::move(temporaire)), garder_(garder) {}
  fs::path dossier_de_donnees() const override { return dossier_; }
  std::optional<fs::path> dossier_temporaire() const override { return temporaire_; }
  bool garder_le_temporaire() const override { return garder_; }

 private:
  fs::path dossier_;
  fs::path temporaire_;
  bool garder_;
};

// A relay client stand-in: only its identity matters to the start.
std::shared_ptr<const ClientRelais> client_d_essai() {
  auto porteur = std::make_shared<int>(0);
  return std::shared_ptr<const ClientRelais>(porteur, reinterpret_cast<const ClientRelais*>(porteur.get()));
}

struct Compteurs {
  std::atomic<int> passes{0};
  std::atomic<int> branches{0};
  std::atomic<int> horloges{0};
  std::atomic<int> constructions_du_client{0};
};

// The pieces of a start whose account opening installs the engine slot
// after `delai`, or never installs it when `installer` is false.
PiecesDuDemarrage pieces_d_essai(std::shared_ptr<PlateformeDEssai> plateforme, std::shared_ptr<Compteurs> c,
                                 std::chrono::milliseconds delai = 0ms, bool installer = true) {
  PiecesDuDemarrage p;
  p.plateforme = plateforme;
  p.creer_horloge = [c] {
    ++c->horloges;
    return std::shared_ptr<Horloge>();
  };
  p.creer_abonne = [](std::shared_ptr<Horloge>) { return AbonneDuFil(); };
  p.brancher_dossier = [c](const fs::path&) { ++c->branches; };
  p.preparer_le_sceau = [c](const fs::path&, const std::shared_ptr<PlateformeDuBureau>&) {
    return SceauDuLancement{nullptr, [c] { ++c->passes; }};
  };
  p.creer_config_relais = [c](std::optional<RelaisDeLHote>) -> ConfigRelais {
    return [c] {
      ++c->constructions_du_client;
      return client_d_essai();
    };
  };
  BranchementsDuMaitre b;
  b.ouvrir_le_compte = [delai, installer](ContexteDuMaitre contexte,
                                          std::shared_ptr<const ClientRelais>) -> boost::asio::awaitable<void> {
    co_await essais::dormir(delai);
    if (installer) {
      auto etat = contexte.etat->emprunter();
      etat->moteur = std::make_shared<CaseDuMoteur>();
      etat->demarrage_en_cours = false;
    }
    co_return;
  };
  p.branchements = std::make_shared<const BranchementsDuMaitre>(std::move(b));
  p.horloge_murale = [] { return Murale::time_point(std::chrono::seconds(2'000'000'000)); };
  return p;
}

std::expected<CoeurLance, std::string> demarrer(PiecesDuDemarrage pieces) {
  std::optional<std::expected<CoeurLance, std::string>> resultat;
  essais::executer([&]() -> boost::asio::awaitable<void> {
    auto demarrage = demarrer_le_coeur(std::move(pieces));
    resultat.emplace(co_await std::move(demarrage));
  }());
  return std::move(*resultat);
}

void dater(const fs::path& chemin, Murale::time_point quand) {
  const auto secondes = std::chrono::duration_cast<std::chrono::seconds>(quand.time_since_epoch()).count();
  struct timespec temps[2] = {{secondes, 0}, {secondes, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, chemin.c_str(), temps, AT_SYMLINK_NOFOLLOW), 0);
}

mode_t droits(const fs::path& chemin) {
  struct stat etat {};
  ::stat(chemin.c_str(), &etat);
  return etat.st_mode & 07777;
}

TEST(Demarrage, UnDossierImpossibleEchoueSansRienDemarrer) {
  DossierTemporaire d;
  d.ecrire("fichier");
  auto c = std::make_shared<Compteurs>();
  auto plateforme = std::make_shared<PlateformeDEssai>(d / "fichier" / "donnees", d / "tmp", false);
  auto resultat = demarrer(pieces_d_essai(plateforme, c));
  ASSERT_FALSE(resultat.has_value());
  EXPECT_EQ(resultat.error().rfind("Le dossier de l'app : ", 0), 0u) << resultat.error();
  EXPECT_GT(resultat.error().size(), std::string("Le dossier de l'app : ").size()) << "avec l'erreur du système";
  EXPECT_EQ(c->branches.load() + c->horloges.load() + c->passes.load(), 0);
}

TEST(Demarrage, LeDossierEtSesParentsSontPrives) {
  DossierTemporaire d;
  ASSERT_TRUE(creer_dossier_prive(d / "a" / "b" / "c").has_value());
  EXPECT_EQ(droits(d / "a"), 0700u);
  EXPECT_EQ(droits(d / "a" / "b" / "c"), 0700u);
  ASSERT_TRUE(creer_dossier_prive(d / "a" / "b" / "c").has_value()) << "un dossier existant convient";
  d.ecrire("f");
  EXPECT_EQ(creer_dossier_prive(d / "f").error(), std::errc::not_a_directory);
}

struct CasDEnvoi {
  std::chrono::seconds age;  // negative: in the future
  bool perime;
};

TEST(Demarrage, LesEnvoisPerimesSontCeuxDePlusDUnJourOuDuFutur) {
  const auto maintenant = Murale::time_point(std::chrono::seconds(2'000'000'000)) + 400ms;
  const CasDEnvoi cas[] = {
      {86400s, false}, {86401s, true}, {0s, false}, {-1s, true}, {3600s, false}, {172800s, true},
  };
  for (const CasDEnvoi& c : cas) {
    EXPECT_EQ(envoi_perime(maintenant - c.age, maintenant), c.perime) << c.age.count();
  }
  EXPECT_TRUE(envoi_perime(maintenant + 1ms, maintenant)) << "même d'une milliseconde";
}

TEST(Demarrage, LePremierDemarrageNettoieEtScelleUneSeuleFois) {
  DossierTemporaire d;
  const auto maintenant = Murale::time_point(std::chrono::seconds(2'000'000'000));
  const fs::path donnees = d / "donnees";
  const fs::path tmp = d / "tmp";
  d.ecrire("donnees/Temporaire/x");
  d.ecrire("donnees/notes.md");
  // A writer killed mid-write left its temporary beside the file; another,
  // still running (this process), is mid-write.
  const pid_t mort = ::fork();
  ASSERT_GE(mort, 0);
  if (mort == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(mort, nullptr, 0), mort);
  const std::string abandonne = ".etat.json." + std::to_string(mort) + "-00000000000000aa.tmp";
  const std::string en_cours = ".etat.json." + std::to_string(::getpid()) + "-00000000000000bb.tmp";
  d.ecrire("donnees/Messagerie/" + abandonne);
  d.ecrire("donnees/" + en_cours);
  d.ecrire("tmp/communautes/a");
  d.ecrire("tmp/communautes-ouverts/b");
  d.ecrire("tmp/ailleurs/garde");
  d.ecrire("tmp/orvath-envoi/pile-un-jour");
  d.ecrire("tmp/orvath-envoi/un-jour-et-une-seconde");
  d.ecrire("tmp/orvath-envoi/futur");
  d.ecrire("tmp/orvath-envoi/dossier/y");
  dater(tmp / "orvath-envoi" / "pile-un-jour", maintenant - 86400s);
  dater(tmp / "orvath-envoi" / "un-jour-et-une-seconde", maintenant - 86401s);
  dater(tmp / "orvath-envoi" / "futur", maintenant + 10s);
  dater(tmp / "orvath-envoi" / "dossier", maintenant - 90000s);
  fs::create_symlink(tmp / "ailleurs", tmp / "orvath-envoi" / "lien");
  dater(tmp / "orvath-envoi" / "lien", maintenant - 90000s);

  auto c = std::make_shared<Compteurs>();
  auto plateforme = std::make_shared<PlateformeDEssai>(donnees.string() + "/", tmp, false);
  auto premier = demarrer(pieces_d_essai(plateforme, c));
  ASSERT_TRUE(premier.has_value());
  EXPECT_FALSE(fs::exists(donnees / "Temporaire"));
  EXPECT_TRUE(fs::exists(donnees / "notes.md"));
  EXPECT_FALSE(fs::exists(donnees / "Messagerie" / abandonne));
  EXPECT_TRUE(fs::exists(donnees / en_cours));
  EXPECT_FALSE(fs::exists(tmp / "communautes"));
  EXPECT_FALSE(fs::exists(tmp / "communautes-ouverts"));
  EXPECT_TRUE(fs::exists(tmp / "orvath-envoi" / "pile-un-jour"));
  EXPECT_FALSE(fs::exists(tmp / "orvath-envoi" / "un-jour-et-une-seconde"));
  EXPECT_FALSE(fs::exists(tmp / "orvath-envoi" / "futur"));
  EXPECT_FALSE(fs::exists(tmp / "orvath-envoi" / "dossier"));
  EXPECT_FALSE(fs::is_symlink(tmp / "orvath-envoi" / "lien"));
  EXPECT_TRUE(fs::exists(tmp / "ailleurs" / "garde")) << "un lien n'est jamais suivi";
  EXPECT_EQ(c->branches.load(), 1);

  // The same folder again, written without the trailing separator and with
  // a doubled one: no cleanup, no sealing pass, a new set of threads.
  d.ecrire("donnees/Temporaire/x");
  auto plateforme2 = std::make_shared<PlateformeDEssai>(d.chemin().string() + "//donnees/.", tmp, false);
  auto second = demarrer(pieces_d_essai(plateforme2, c));
  ASSERT_TRUE(second.has_value());
  EXPECT_TRUE(fs::exists(donnees / "Temporaire" / "x"));
  EXPECT_NE(premier->maitre, second->maitre);
  premier->maitre->arreter_et_joindre();
  second->maitre->arreter_et_joindre();
  for (int i = 0; i < 500 && c->passes.load() == 0; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(c->passes.load(), 1) << "la passe de scellé une seule fois";
}

TEST(Demarrage, LeDrapeauDuTemporaireLaisseLeDossierDuSysteme) {
  DossierTemporaire d;
  d.ecrire("donnees/Temporaire/x");
  d.ecrire("tmp/communautes/a");
  d.ecrire("tmp/communautes-ouverts/b");
  d.ecrire("tmp/orvath-envoi/vieux");
  dater(d / "tmp" / "orvath-envoi" / "vieux", Murale::time_point(std::chrono::seconds(1'000'000'000)));
  auto c = std::make_shared<Compteurs>();
  auto resultat = demarrer(pieces_d_essai(std::make_shared<PlateformeDEssai>(d / "donnees", d / "tmp", true), c));
  ASSERT_TRUE(resultat.has_value());
  resultat->maitre->arreter_et_joindre();
  EXPECT_FALSE(fs::exists(d / "donnees" / "Temporaire"));
  EXPECT_TRUE(fs::exists(d / "tmp" / "communautes" / "a"));
  EXPECT_TRUE(fs::exists(d / "tmp" / "communautes-ouverts" / "b"));
  EXPECT_TRUE(fs::exists(d / "tmp" / "orvath-envoi" / "vieux"));
}

// The start ends only once the account opening has installed the engine's
// slot; an opening that ends without installing it still lets it end.
TEST(Demarrage, LaFinAttendLaCaseDuMoteurQuiEstToujoursPosee) {
  for (bool installer : {true, false}) {
    SCOPED_TRACE(installer ? "l'ouverture pose la case" : "l'ouverture finit sans la poser");
    DossierTemporaire d;
    auto c = std::make_shared<Compteurs>();
    const auto debut = std::chrono::steady_clock::now();
    auto resultat = demarrer(pieces_d_essai(std::make_shared<PlateformeDEssai>(d / "donnees", d / "tmp", true), c,
                                            40ms, installer));
    ASSERT_TRUE(resultat.has_value());
    EXPECT_GE(std::chrono::steady_clock::now() - debut, 40ms);
    EXPECT_EQ(droits(d / "donnees"), 0700u) << "un nouveau dossier de données est privé";
    EXPECT_TRUE(essais::executer(coeur_pret(*resultat->maitre)));
    EXPECT_EQ(c->constructions_du_client.load(), 1);
    resultat->maitre->arreter_et_joindre();
  }
}

// The job returns once the opening is placed, before the account is open:
// the start is then still under way.
TEST(Demarrage, LeTravailDeDemarrageRendLaMainAvantLOuverture) {
  auto feu = fil::Signal::creer();
  auto ouvert = std::make_shared<std::atomic<bool>>(false);
  auto clients = std::make_shared<std::vector<const void*>>();
  auto constructions = std::make_shared<int>(0);
  BranchementsDuMaitre b;
  b.ouvrir_le_compte = [attente = std::make_shared<fil::Signal::Recepteur>(std::move(feu.second)), ouvert, clients](
                           ContexteDuMaitre contexte,
                           std::shared_ptr<const ClientRelais> client) -> boost::asio::awaitable<void> {
    clients->push_back(client.get());
    auto signal = attente->recevoir();
    (void)co_await std::move(signal);
    {
      auto etat = contexte.etat->emprunter();
      etat->moteur = std::make_shared<CaseDuMoteur>();
      etat->demarrage_en_cours = false;
    }
    *ouvert = true;
  };
  b.construire_app = [](const EntreesDeLApp&) { return std::make_shared<AppPartagee>(); };
  essais::MaitreDeTest maitre(std::move(b));
  // The relay configuration, as the start hands it in.
  attendre_sur_fil_maitre(*maitre, [constructions](ContexteDuMaitre c) -> boost::asio::awaitable<int> {
    c.etat->emprunter()->config_relais = [constructions] {
      ++*constructions;
      return client_d_essai();
    };
    co_return 0;
  });

  poster_le_demarrage(*maitre);
  struct Vu {
    bool demarrage_en_cours = false;
    bool moteur = false;
    const void* client_de_l_app = nullptr;
  };
  auto vu = attendre_sur_fil_maitre(*maitre, [](ContexteDuMaitre c) -> boost::asio::awaitable<Vu> {
    Vu v;
    {
      auto etat = c.etat->emprunter();
      v.demarrage_en_cours = etat->demarrage_en_cours;
      v.moteur = etat->moteur != nullptr;
    }
    auto app = app_du_maitre(*c.etat);
    std::lock_guard g(app->verrou);
    v.client_de_l_app = app->contexte.client_relais.get();
    co_return v;
  });
  EXPECT_TRUE(vu.demarrage_en_cours);
  EXPECT_FALSE(vu.moteur);
  EXPECT_FALSE(ouvert->load());
  feu.first.envoyer({});
  for (int i = 0; i < 1000 && !ouvert->load(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(ouvert->load());
  EXPECT_TRUE(essais::executer(coeur_pret(*maitre)));
  EXPECT_EQ(*constructions, 1) << "le client du relais est construit une fois";
  ASSERT_EQ(clients->size(), 1u);
  EXPECT_EQ(clients->front(), vu.client_de_l_app) << "l'app et l'ouverture ont le même client";
}

}  // namespace
}  // namespace orvath::coeur
