// The built program, started as a user starts it: the headless start, the
// hand-over between two copies through the door, the frozen door, the
// lock kept from children, the crash trial and the test relay check.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fmt/format.h>

#include <atomic>
#include <thread>

#include "bureau/instance.hpp"
#include "bureau/tests/autre_utilisateur.hpp"
#include "bureau/tests/lancement.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "bureau/tests/trousseau_d_essai.hpp"

namespace orvath::bureau {
namespace {

using namespace std::chrono_literals;
using essai::DossierTemporaire;

constexpr std::string_view pret = "[INFO  orvath] Orvath est prête, sans fenêtre\n";

class Programme : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dossier / "run");
    std::filesystem::permissions(dossier / "run", std::filesystem::perms(0700));
    std::filesystem::create_directories(dossier / "tmp");
  }

  std::vector<std::string> variables(bool avec_maison = true) const {
    std::vector<std::string> v{"XDG_RUNTIME_DIR=" + (dossier / "run").string(), "TMPDIR=" + (dossier / "tmp").string(),
                               "ORVATH_JOURNAL=info", "ORVATH_JOURNAL_STYLE=never"};
    if (avec_maison) v.push_back("HOME=" + (dossier / "maison").string());
    return v;
  }
  std::filesystem::path donnees() const { return dossier / "donnees"; }

  // Started and ready.
  essai::Processus demarrer(std::vector<std::string> arguments, std::string_view nom,
                            std::optional<std::vector<std::string>> env = std::nullopt) {
    essai::Processus p = essai::lancer_orvath(arguments, env.value_or(variables()), dossier.chemin(), nom);
    EXPECT_TRUE(p.attendre_erreurs(pret)) << p.erreurs();
    return p;
  }

  static void arreter(essai::Processus& p) {
    p.signaler(SIGTERM);
    const auto statut = p.attendre(10s);
    ASSERT_TRUE(statut);
    EXPECT_TRUE(WIFEXITED(*statut));
    EXPECT_EQ(WEXITSTATUS(*statut), 0);
  }

  DossierTemporaire dossier;
};

TEST_F(Programme, DemarrageSurUnDossierNeuf) {
  essai::Processus premier = demarrer({"--donnees", donnees().string()}, "premier");
  EXPECT_NE(premier.erreurs().find("[INFO  orvath] pas encore de compte sur cet appareil"), std::string::npos);
  EXPECT_EQ(essai::mode_de(donnees() / "secrets"), 0700u);
  EXPECT_EQ(essai::mode_de(donnees() / "secrets/.enveloppe"), 0600u);
  EXPECT_EQ(std::filesystem::file_size(donnees() / "secrets/.enveloppe"), 32u);
  EXPECT_TRUE(std::filesystem::exists(donnees() / "orvath.log"));
  EXPECT_EQ(essai::mode_de(donnees() / "orvath-bureau.porte"), 0600u);
  arreter(premier);

  // The lock went with it; the same key is found again.
  const std::string cle = essai::lire_fichier(donnees() / "secrets/.enveloppe");
  essai::Processus second = demarrer({"--donnees", donnees().string()}, "second");
  EXPECT_EQ(essai::lire_fichier(donnees() / "secrets/.enveloppe"), cle);
  arreter(second);
}

TEST_F(Programme, LaSecondeCopiePasseLaMain) {
  essai::Processus premier = demarrer({"--donnees", donnees().string(), "orvath://c/premier"}, "premier");
  EXPECT_NE(premier.erreurs().find("[INFO  orvath] porte : lien à ouvrir orvath://c/premier\n"), std::string::npos);

  const auto journal = dossier / "second.journal";
  essai::ecrire_fichier(journal, "ancien\n");
  const essai::Issue second = essai::executer_orvath(
      {"--donnees", donnees().string(), "--page", "messages", "--journal", journal.string(), "orvath://c/42"},
      variables(), dossier.chemin());
  ASSERT_TRUE(second.termine);
  EXPECT_EQ(second.statut, 0);
  EXPECT_LT(second.duree, 4s) << "no wait when the door answers";
  EXPECT_EQ(essai::lire_fichier(journal),
            "[WARN  orvath] Orvath est déjà ouverte sur ces données : la main lui est passée\n");
  EXPECT_EQ(second.erreurs, "");
  EXPECT_TRUE(premier.attendre_erreurs("[INFO  orvath] porte : lien à ouvrir orvath://c/42\n"));

  // Without a link, only "show the main window" travels.
  const essai::Issue troisieme =
      essai::executer_orvath({"--donnees", donnees().string(), "--page", "code"}, variables(), dossier.chemin());
  EXPECT_EQ(troisieme.statut, 0);
  EXPECT_TRUE(premier.attendre_erreurs("[INFO  orvath] porte : la fenêtre principale est demandée\n"));

  // Another data folder is another instance.
  essai::Processus autre = demarrer({"--donnees", (dossier / "autres").string()}, "autre");
  arreter(autre);
  arreter(premier);
}

TEST_F(Programme, PorteGeleeLaSecondeCopieSArreteAvecLeStatut3) {
  essai::Processus premier = demarrer({"--donnees", donnees().string()}, "premier");
  // Frozen for good before the second copy starts: a door thread still
  // running after the signal was sent would answer it.
  ASSERT_TRUE(premier.geler()) << premier.erreurs();
  const essai::Issue second = essai::executer_orvath({"--donnees", donnees().string()}, variables(), dossier.chemin());
  premier.signaler(SIGCONT);
  ASSERT_TRUE(second.termine) << premier.erreurs() << second.erreurs;
  EXPECT_EQ(second.statut, 3);
  // Each try waits 3 s for the frozen door; the first to end past 5 s is
  // the last.
  EXPECT_GE(second.duree, 5900ms);
  EXPECT_LT(second.duree, 20s);
  EXPECT_EQ(second.erreurs,
            "[ERROR orvath] Orvath est déjà ouverte sur ces données, mais ne répond pas (Resource temporarily "
            "unavailable) : cette copie s'arrête\n"
            "Orvath est déjà ouverte sur ces données, mais ne répond pas.\n");
  arreter(premier);
}

TEST_F(Programme, ModesQuelQueSoitLeMasque) {
  for (const mode_t masque : {mode_t{000}, mode_t{077}}) {
    const auto d = dossier / fmt::format("donnees-{:03o}", masque);
    const mode_t ancien = ::umask(masque);
    essai::Processus p = demarrer({"--donnees", (d / "a").string()}, "masque");
    ::umask(ancien);
    for (const auto& chemin : {d, d / "a", d / "a/secrets"}) EXPECT_EQ(essai::mode_de(chemin), 0700u) << chemin;
    for (const char* nom : {"orvath-bureau.verrou", "orvath-bureau.porte", "orvath.log", "secrets/.enveloppe"}) {
      EXPECT_EQ(essai::mode_de(d / "a" / nom), 0600u) << nom << " " << masque;
    }
    arreter(p);
    // The door goes with the copy that opened it.
    EXPECT_FALSE(std::filesystem::exists(d / "a/orvath-bureau.porte"));
    EXPECT_TRUE(std::filesystem::exists(d / "a/orvath-bureau.verrou"));
  }
}

TEST_F(Programme, UnVerrouQuiNeSePrendPasArreteLeDemarrage) {
  // A folder in place of the lock file: two copies would open the account
  // side by side.
  std::filesystem::create_directories(donnees() / "orvath-bureau.verrou");
  const essai::Issue issue = essai::executer_orvath({"--donnees", donnees().string()}, variables(), dossier.chemin());
  ASSERT_TRUE(issue.termine);
  EXPECT_EQ(issue.statut, 1);
  const std::string raison = (donnees() / "orvath-bureau.verrou").string() + " : Is a directory";
  EXPECT_EQ(issue.erreurs, "[ERROR orvath] le verrou du dossier de données ne se prend pas (" + raison +
                               ") : cette copie s'arrête\n"
                               "Orvath ne peut pas verrouiller son dossier de données (" +
                               raison + ") : elle s'arrête.\n");
  EXPECT_FALSE(std::filesystem::exists(donnees() / "secrets")) << "stopped before the account";
}

TEST_F(Programme, UnAutreUtilisateurNeRecoitNiJetonNiLien) {
  if (::getuid() != 0) GTEST_SKIP() << "un autre utilisateur demande les droits de root";
  // The state an earlier version left: a data folder and a lock file that
  // everyone can read, and a door file whose port is free again.
  std::filesystem::create_directories(donnees());
  for (const auto& d : {dossier.chemin(), donnees()}) std::filesystem::permissions(d, std::filesystem::perms(0755));
  essai::ecrire_fichier(donnees() / "orvath-bureau.verrou", "");
  std::filesystem::permissions(donnees() / "orvath-bureau.verrou", std::filesystem::perms(0644));
  // Another user locks it and listens on that port.
  essai::EcouteDUnAutre autre(donnees() / "orvath-bureau.verrou");
  ASSERT_TRUE(autre.port()) << "the other user could not lock or listen";
  essai::ecrire_fichier(donnees() / "orvath-bureau.porte", fmt::format("{}\n{}\n", *autre.port(), std::string(64, 'c')));
  std::filesystem::permissions(donnees() / "orvath-bureau.porte", std::filesystem::perms(0600));

  const essai::Issue issue = essai::executer_orvath({"--donnees", donnees().string(), "orvath://invitation/X"},
                                                    variables(), dossier.chemin());
  ASSERT_TRUE(issue.termine);
  EXPECT_EQ(issue.statut, 3);
  EXPECT_EQ(issue.erreurs,
            "[ERROR orvath] la porte de ces données appartient à un autre utilisateur : rien ne lui est envoyé, "
            "cette copie s'arrête\n"
            "La porte d'Orvath sur ces données appartient à un autre utilisateur : rien ne lui est envoyé.\n");
  EXPECT_EQ(autre.terminer(), 0u) << "neither the token nor the link reached the other user";
  // The lock file is closed to others from now on.
  EXPECT_EQ(essai::mode_de(donnees() / "orvath-bureau.verrou"), 0600u);
}

TEST_F(Programme, UnVisiteurLentNeRetientPasLaPorte) {
  essai::Processus premier = demarrer({"--donnees", donnees().string()}, "premier");
  const std::string porte = essai::lire_fichier(donnees() / "orvath-bureau.porte");
  const auto lue = lire_fichier_de_porte(porte);
  ASSERT_TRUE(lue);
  // A byte every 1.5 s from a few visitors that never finish.
  std::vector<int> lents;
  for (int i = 0; i < 3; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(lue->first);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse), 0);
    lents.push_back(fd);
  }
  std::atomic<bool> fin = false;
  std::thread goutte([&] {
    while (!fin) {
      for (const int fd : lents) (void)::send(fd, "a", 1, MSG_NOSIGNAL);
      for (int i = 0; i < 15 && !fin; ++i) std::this_thread::sleep_for(100ms);
    }
  });
  for (const char* lien : {"orvath://c/1", "orvath://c/2", "orvath://c/3"}) {
    const essai::Issue second =
        essai::executer_orvath({"--donnees", donnees().string(), lien}, variables(), dossier.chemin());
    EXPECT_EQ(second.statut, 0) << second.erreurs;
    EXPECT_TRUE(premier.attendre_erreurs(std::string("[INFO  orvath] porte : lien à ouvrir ") + lien + "\n"));
  }
  fin = true;
  goutte.join();
  for (const int fd : lents) ::close(fd);
  arreter(premier);
}

TEST_F(Programme, UnEnfantDuProgrammeNeTientPasLeVerrou) {
  // The standard data folder: the device key goes to the keyring, through a
  // child process of the program.
  essai::TrousseauDEssai trousseau(dossier.chemin());
  std::vector<std::string> env = variables();
  env.push_back("PATH=" + trousseau.dossier_des_outils().string() + ":/usr/bin:/bin");
  essai::Processus premier = demarrer({}, "premier", env);
  EXPECT_NE(trousseau.appels().find("store --label=Orvath service Orvath compte cle-de-l-appareil"),
            std::string::npos);
  EXPECT_EQ(trousseau.secret().size(), 44u);
  const std::string descripteurs = trousseau.descripteurs();
  ASSERT_FALSE(descripteurs.empty());
  EXPECT_EQ(descripteurs.find("orvath-bureau.verrou"), std::string::npos) << descripteurs;
  EXPECT_EQ(descripteurs.find("socket:"), std::string::npos) << descripteurs;
  EXPECT_EQ(descripteurs.find("orvath.log"), std::string::npos) << descripteurs;
  EXPECT_TRUE(std::filesystem::exists(dossier / "maison/.local/share/orvath/orvath-bureau.verrou"));
  EXPECT_TRUE(std::filesystem::exists(dossier / "maison/.cache/orvath/orvath.log"));
  EXPECT_FALSE(std::filesystem::exists(dossier / "maison/.local/share/orvath/secrets/.enveloppe"));
  arreter(premier);
}

TEST_F(Programme, ModeExempleASonPropreDossierDInstance) {
  essai::Processus exemple = demarrer({"--exemple"}, "exemple");
  EXPECT_EQ(essai::mode_de(dossier / "run/orvath-exemple-instance"), 0700u);
  EXPECT_TRUE(std::filesystem::exists(dossier / "run/orvath-exemple-instance/orvath-bureau.verrou"));
  EXPECT_FALSE(std::filesystem::exists(dossier / "maison")) << "sample mode touches no data folder";
  // A copy on real data runs beside it; a second sample copy does not.
  essai::Processus reel = demarrer({"--donnees", donnees().string()}, "reel");
  const essai::Issue second = essai::executer_orvath({"--exemple"}, variables(), dossier.chemin());
  EXPECT_EQ(second.statut, 0);
  EXPECT_TRUE(exemple.attendre_erreurs("porte : la fenêtre principale est demandée"));
  arreter(reel);
  arreter(exemple);

  // Without XDG_RUNTIME_DIR: a private folder of this user in the
  // temporary folder.
  std::vector<std::string> env = variables();
  std::erase_if(env, [](const std::string& v) { return v.starts_with("XDG_RUNTIME_DIR="); });
  essai::Processus sans_runtime = demarrer({"--exemple"}, "sans_runtime", env);
  const auto prive = dossier / ("tmp/orvath-exemple-instance-" + std::to_string(::getuid()));
  EXPECT_EQ(essai::mode_de(prive), 0700u);
  EXPECT_TRUE(std::filesystem::exists(prive / "orvath-bureau.verrou"));
  arreter(sans_runtime);

  // A folder of that name left open to others is not used, and without
  // its lock the program does not start.
  std::filesystem::permissions(prive, std::filesystem::perms(0755));
  const essai::Issue ouvert = essai::executer_orvath({"--exemple"}, env, dossier.chemin());
  EXPECT_EQ(ouvert.statut, 1);
  EXPECT_EQ(ouvert.erreurs, "[ERROR orvath] le verrou du dossier de données ne se prend pas (" + prive.string() +
                                " est ouvert à d'autres utilisateurs) : cette copie s'arrête\n"
                                "Orvath ne peut pas verrouiller son dossier de données (" +
                                prive.string() + " est ouvert à d'autres utilisateurs) : elle s'arrête.\n");
}

TEST_F(Programme, PlantageDEssai) {
  const auto journal = dossier / "j/essai.journal";
  const essai::Issue issue = essai::executer_orvath(
      {"--donnees", donnees().string(), "--journal", journal.string(), "--essai-plantage"}, variables(),
      dossier.chemin());
  ASSERT_TRUE(issue.termine);
  EXPECT_TRUE(issue.signale || issue.statut != 0);
  const std::string attendu = "plantage : panique « le plantage d'essai demandé par --essai-plantage » à ";
  EXPECT_NE(essai::lire_fichier(donnees() / "orvath.log").find(attendu), std::string::npos);
  EXPECT_NE(essai::lire_fichier(journal).find(attendu), std::string::npos);
  EXPECT_NE(issue.erreurs.find("a paniqué"), std::string::npos) << issue.erreurs;
  EXPECT_NE(issue.erreurs.find("le plantage d'essai demandé par --essai-plantage"), std::string::npos);
  // Before logging and locking.
  EXPECT_FALSE(std::filesystem::exists(donnees() / "orvath-bureau.verrou"));

  // Without "--donnees" the switch does nothing.
  essai::Processus sans = demarrer({"--essai-plantage", "--exemple"}, "sans");
  arreter(sans);
}

TEST_F(Programme, RelaisDEssai) {
  const std::pair<std::vector<std::string>, std::string_view> refus[] = {
      {{"--relais", "http://relais.example:8080", "--relais-cle", "AAAA"},
       "relais d'essai : seulement une adresse locale\n"},
      {{"--relais", "http://127.0.0.1.example/", "--relais-cle", "AAAA"},
       "relais d'essai : seulement une adresse locale\n"},
      // "localhost" is only a user name there: requests would reach 127.0.0.2.
      {{"--relais", "http://localhost:1@127.0.0.2:9", "--relais-cle", "AAAA"},
       "relais d'essai : seulement une adresse locale\n"},
      {{"--relais", "http://127.0.0.1:9", "--relais-cle", "pas base64"}, "relais d'essai : la clé est illisible\n"},
  };
  for (const auto& [arguments, message] : refus) {
    std::vector<std::string> a = arguments;
    a.insert(a.end(), {"--donnees", donnees().string()});
    const essai::Issue issue = essai::executer_orvath(a, variables(), dossier.chemin());
    EXPECT_EQ(issue.statut, 2) << arguments[1];
    EXPECT_TRUE(issue.erreurs.ends_with(message)) << issue.erreurs;
  }
  // Even when the account would not open anyway (no home folder).
  const essai::Issue sans_maison = essai::executer_orvath(
      {"--relais", "http://relais.example", "--relais-cle", "AAAA"}, variables(false), dossier.chemin());
  EXPECT_EQ(sans_maison.statut, 2);

  essai::Processus accepte = demarrer(
      {"--donnees", donnees().string(), "--relais", "https://localhost:8443/r", "--relais-cle", " AAAA\n"}, "accepte");
  arreter(accepte);
}

TEST_F(Programme, SansDossierPersonnel) {
  essai::Processus p = demarrer({}, "sans_maison", variables(false));
  EXPECT_NE(p.erreurs().find("[WARN  orvath] le compte ne s'ouvre pas : le dossier personnel est introuvable\n"),
            std::string::npos)
      << p.erreurs();
  arreter(p);
}

}  // namespace
}  // namespace orvath::bureau
