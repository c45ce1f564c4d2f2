// The built program with an account present on its data folder: the core
// starts with the coding-agent supervision and its hook socket server, the
// built hook program reaches them as the agent runs it, and an end signal
// stops everything and removes the socket. Against the local relay, the
// account opens: the device registers once, its pre-keys are published,
// and the identity record keeps the relay for the next starts.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <algorithm>

#include "bureau/tests/lancement.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "bureau/tests/relais_muet.hpp"
#include "coeur/compte/ouverture_du_compte.hpp"
#include "coeur/reglages.hpp"
#include "coeur/relais/tests/relais_local.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/magasin.hpp"
#include "protocole/accord_hybride.hpp"
#include "protocole/aead.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::bureau {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view pret = "[INFO  orvath] Orvath est prête, sans fenêtre\n";
constexpr std::string_view sortie_accord =
    R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})" "\n";
// Seconds between the Unix epoch and 2001-01-01, the automatic approval's
// reference date.
constexpr std::int64_t debut_2001 = 978'307'200;

class ProgrammeAvecCompte : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dossier / "run");
    std::filesystem::permissions(dossier / "run", std::filesystem::perms(0700));
    std::filesystem::create_directories(dossier / "tmp");
    std::filesystem::create_directories(dossier / "maison/projet");
  }

  std::vector<std::string> variables() const {
    return {"XDG_RUNTIME_DIR=" + (dossier / "run").string(), "TMPDIR=" + (dossier / "tmp").string(),
            "HOME=" + (dossier / "maison").string(), "ORVATH_JOURNAL=info", "ORVATH_JOURNAL_STYLE=never"};
  }
  std::filesystem::path donnees() const { return dossier / "donnees"; }
  std::filesystem::path socket() const { return dossier / "run/orvath/crochet.sock"; }

  essai::Processus demarrer(std::string_view nom, std::vector<std::string> autres = {}) {
    std::vector<std::string> arguments{"--donnees", donnees().string()};
    arguments.insert(arguments.end(), autres.begin(), autres.end());
    essai::Processus p = essai::lancer_orvath(arguments, variables(), dossier.chemin(), nom);
    EXPECT_TRUE(p.attendre_erreurs(pret, 30s)) << p.erreurs();
    return p;
  }

  static void arreter(essai::Processus& p) {
    p.signaler(SIGTERM);
    const auto statut = p.attendre(10s);
    ASSERT_TRUE(statut) << p.erreurs();
    ASSERT_TRUE(WIFEXITED(*statut)) << p.erreurs();
    EXPECT_EQ(WEXITSTATUS(*statut), 0) << p.erreurs();
  }

  // Puts the account's sealed secret in place, sealed with the folder's key
  // as the program seals its secrets.
  void creer_le_compte() const {
    const std::string cle = essai::lire_fichier(donnees() / "secrets/.enveloppe");
    ASSERT_EQ(cle.size(), 32u);
    const protocole::Nonce nonce{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::string clair = "seize octets ici";
    const auto scelle = protocole::sceller_aes_gcm(
        {reinterpret_cast<const std::uint8_t*>(cle.data()), cle.size()}, nonce,
        {reinterpret_cast<const std::uint8_t*>(clair.data()), clair.size()}, {});
    ASSERT_TRUE(scelle);
    essai::ecrire_fichier(donnees() / "secrets/entropy", std::string(scelle->begin(), scelle->end()));
  }

  // Stores an automatic approval running for ten more minutes in the
  // account's settings, where the supervision restores it from.
  void approuver_automatiquement() const {
    const std::int64_t fin = static_cast<std::int64_t>(std::time(nullptr)) - debut_2001 + 600;
    char nombre[24];
    const auto [fin_du_nombre, erreur] = std::to_chars(nombre, nombre + sizeof nombre, fin);
    ASSERT_EQ(erreur, std::errc());
    const std::string texte = R"({"until":)" + std::string(nombre, fin_du_nombre) + "}";
    coeur::Reglages reglages(donnees() / "reglages.plist", std::make_shared<donnees::Magasin>());
    ASSERT_TRUE(coeur::ecrire_reglage(reglages, "zerval-auto-approval",
                                      donnees::ValeurPlist(std::vector<std::uint8_t>(texte.begin(), texte.end()))));
  }

  std::string demande(std::string_view outil, std::string_view entree) const {
    return R"({"session_id":"s1","hook_event_name":"PermissionRequest","cwd":")" + (dossier / "maison/projet").string() +
           R"(","tool_name":")" + std::string(outil) + R"(","tool_input":)" + std::string(entree) + "}";
  }

  essai::IssueDuCrochet crochet(std::string_view evenement) const {
    return essai::executer_crochet(evenement,
                                   {"XDG_RUNTIME_DIR=" + (dossier / "run").string(),
                                    "HOME=" + (dossier / "maison").string()},
                                   dossier.chemin());
  }

  essai::DossierTemporaire dossier;
};

TEST_F(ProgrammeAvecCompte, SansCompteNiCoeurNiSocket) {
  essai::Processus p = demarrer("sans-compte");
  EXPECT_FALSE(std::filesystem::exists(socket()));
  const auto issue = crochet(demande("Read", R"({"file_path":"lisez-moi.txt"})"));
  EXPECT_EQ(issue.statut, 0);
  EXPECT_EQ(issue.sortie, "") << "personne n'écoute";
  arreter(p);
}

TEST_F(ProgrammeAvecCompte, LaSupervisionRepondAuCrochetPuisToutSArrete) {
  {
    // The first start makes the folder and its key.
    essai::Processus premier = demarrer("premier");
    arreter(premier);
  }
  creer_le_compte();
  approuver_automatiquement();

  essai::Processus p = demarrer("avec-compte");
  EXPECT_NE(p.erreurs().find("[INFO  orvath] compte présent sur cet appareil"), std::string::npos) << p.erreurs();
  EXPECT_LT(p.erreurs().find("[INFO  orvath::coeur] cœur : compte ouvert\n"), p.erreurs().find(pret)) << p.erreurs();
  ASSERT_TRUE(std::filesystem::exists(socket())) << p.erreurs();
  EXPECT_EQ(essai::mode_de(socket()), 0600u);

  // The automatic approval restored from the settings answers at once: the
  // request went through the server, the master thread and the supervision.
  const auto debut = std::chrono::steady_clock::now();
  const auto accord = crochet(demande("Read", R"({"file_path":"lisez-moi.txt"})"));
  EXPECT_LT(std::chrono::steady_clock::now() - debut, 5s);
  EXPECT_EQ(accord.statut, 0);
  EXPECT_EQ(accord.sortie, sortie_accord) << accord.erreurs << p.erreurs();

  // An event that is not a permission request is taken without an answer.
  const auto autre = crochet(R"({"session_id":"s2","hook_event_name":"SessionStart","cwd":"/x"})");
  EXPECT_EQ(autre.statut, 0);
  EXPECT_EQ(autre.sortie, "");

  arreter(p);
  EXPECT_FALSE(std::filesystem::exists(socket())) << "le socket est retiré à l'arrêt";
  EXPECT_EQ(p.erreurs().find("erreur fatale"), std::string::npos) << p.erreurs();
}

TEST_F(ProgrammeAvecCompte, LArretLibereUneDemandeEnAttente) {
  {
    essai::Processus premier = demarrer("premier");
    arreter(premier);
  }
  creer_le_compte();
  essai::Processus p = demarrer("avec-compte");
  ASSERT_TRUE(std::filesystem::exists(socket())) << p.erreurs();
  // No automatic approval: the request waits for the screens' decision.
  auto attente = std::async(std::launch::async, [this] { return crochet(demande("Bash", R"({"command":"ls"})")); });
  EXPECT_EQ(attente.wait_for(500ms), std::future_status::timeout) << "la demande attend sa décision";
  const auto debut = std::chrono::steady_clock::now();
  arreter(p);
  EXPECT_LT(std::chrono::steady_clock::now() - debut, 5s) << "l'arrêt n'attend pas la demande";
  const auto issue = attente.get();
  EXPECT_EQ(issue.statut, 0);
  EXPECT_EQ(issue.sortie.find("allow"), std::string::npos) << issue.sortie;
  EXPECT_FALSE(std::filesystem::exists(socket()));
}

using coeur::relais::essais::RelaisLocal;

constexpr std::string_view compte_ouvert = "[INFO  orvath::coeur] compte : ouvert, la messagerie est prête\n";

// The paths the relay served since the last call, waiting up to 10 s for
// `attendu` to be among them `fois` times.
// The messaging's own requests ("/v1/boite/…": its token registration and
// mailbox collection at each opening) interleave with the device's; the
// device's alone, in order, unless `tous`.
std::vector<std::string> chemins_servis(const RelaisLocal& relais, std::string_view attendu = {}, long fois = 1,
                                        bool tous = false) {
  std::vector<std::string> chemins;
  const auto fin = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    for (auto& chemin : relais.chemins_du_journal()) {
      if (tous || !chemin.starts_with("/v1/boite/")) chemins.push_back(std::move(chemin));
    }
    if (attendu.empty() || std::count(chemins.begin(), chemins.end(), attendu) >= fois ||
        std::chrono::steady_clock::now() > fin) {
      return chemins;
    }
    std::this_thread::sleep_for(50ms);
  }
}

TEST_F(ProgrammeAvecCompte, LeCompteSOuvreContreLeRelaisLocal) {
  if (const std::string absent = RelaisLocal::absent(); !absent.empty()) ORVATH_ABSENT() << absent;
  RelaisLocal relais;
  ASSERT_TRUE(relais.pret());
  const std::vector<std::string> avec_relais{"--relais", relais.adresse(), "--relais-cle",
                                             donnees::encoder_base64(relais.cle())};
  {
    essai::Processus premier = demarrer("premier");
    arreter(premier);
  }
  creer_le_compte();
  (void)relais.journal();

  // First opening: the device registers, the engine is ready before the
  // program says it is, then the pre-keys are published.
  {
    essai::Processus p = demarrer("inscription", avec_relais);
    EXPECT_NE(p.erreurs().find(compte_ouvert), std::string::npos) << p.erreurs();
    EXPECT_LT(p.erreurs().find(compte_ouvert), p.erreurs().find(pret)) << p.erreurs();
    const auto chemins = chemins_servis(relais, "/v1/pre-cles", 2);
    EXPECT_EQ(std::vector<std::string>(chemins.begin(), chemins.begin() + std::min<std::size_t>(chemins.size(), 4)),
              (std::vector<std::string>{"/v1/defi", "/v1/appareils", "/v1/pre-cles", "/v1/pre-cles"}))
        << p.erreurs();
    // Stopped only once the upkeep's state is on disk: a stop between the
    // relay's answer and that write makes the next start check again.
    EXPECT_TRUE(p.attendre_erreurs(coeur::compte::texte_pre_cles_a_jour, 10s)) << p.erreurs();
    arreter(p);
  }
  // The device card and the identity record are in the vault, sealed; the
  // registry folder is in place.
  for (const char* secret : {"device", "partage"}) {
    const auto chemin = donnees() / "secrets" / secret;
    ASSERT_TRUE(std::filesystem::exists(chemin)) << secret;
    EXPECT_EQ(essai::mode_de(chemin), 0600u) << secret;
    EXPECT_EQ(essai::lire_fichier(chemin).find("mailbox"), std::string::npos) << "scellé : " << secret;
  }
  EXPECT_TRUE(std::filesystem::is_directory(donnees() / "Zerval/recus"));

  // A second start: registered already, pre-keys fresh: no request of the
  // device's, only the messaging's token registration and collection.
  (void)relais.journal();
  {
    essai::Processus p = demarrer("seconde", avec_relais);
    EXPECT_NE(p.erreurs().find(compte_ouvert), std::string::npos) << p.erreurs();
    const auto chemins = chemins_servis(relais, "/v1/boite/releve", 1, true);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(std::count(chemins.begin(), chemins.end(), "/v1/boite/jetons"), 1) << p.erreurs();
    EXPECT_GE(std::count(chemins.begin(), chemins.end(), "/v1/boite/releve"), 1) << p.erreurs();
    EXPECT_EQ(chemins_servis(relais), std::vector<std::string>{}) << p.erreurs();
    for (const auto& chemin : chemins) EXPECT_TRUE(chemin.starts_with("/v1/boite/")) << chemin;
    arreter(p);
  }
  // Without the command line's relay, the one the identity record keeps.
  {
    essai::Processus p = demarrer("relais-garde");
    EXPECT_NE(p.erreurs().find(compte_ouvert), std::string::npos) << p.erreurs();
    arreter(p);
  }
}

// An account whose identity record cannot go in place (its registry folder
// is a file) does not open: the start says why, and no supervision nor hook
// socket starts.
TEST_F(ProgrammeAvecCompte, UnCompteQuiNeSOuvrePasLeDit) {
  if (const std::string absent = RelaisLocal::absent(); !absent.empty()) ORVATH_ABSENT() << absent;
  RelaisLocal relais;
  ASSERT_TRUE(relais.pret());
  {
    essai::Processus premier = demarrer("premier");
    arreter(premier);
  }
  creer_le_compte();
  essai::ecrire_fichier(donnees() / "Zerval", "pas un dossier");
  essai::Processus p = demarrer("identite-bloquee", {"--relais", relais.adresse(), "--relais-cle",
                                                     donnees::encoder_base64(relais.cle())});
  EXPECT_NE(p.erreurs().find("[WARN  orvath] Le compte de cet ordinateur ne s'ouvre pas : l'identité du compte ne se "
                             "met pas en place : "),
            std::string::npos)
      << p.erreurs();
  EXPECT_EQ(p.erreurs().find(compte_ouvert), std::string::npos) << p.erreurs();
  EXPECT_EQ(p.erreurs().find("cœur : compte ouvert"), std::string::npos) << p.erreurs();
  EXPECT_FALSE(std::filesystem::exists(socket())) << p.erreurs();
  arreter(p);
}

// Random bytes in place of the device card: a warning names the file and
// the problem, the card is set aside, the account state says it (the start
// reports it as the reason the account does not open), and the next start
// registers the device again.
TEST_F(ProgrammeAvecCompte, UneCarteAbimeeEstMiseDeCoteEtDite) {
  if (const std::string absent = RelaisLocal::absent(); !absent.empty()) ORVATH_ABSENT() << absent;
  RelaisLocal relais;
  ASSERT_TRUE(relais.pret());
  const std::vector<std::string> avec_relais{"--relais", relais.adresse(), "--relais-cle",
                                             donnees::encoder_base64(relais.cle())};
  {
    essai::Processus premier = demarrer("premier");
    arreter(premier);
  }
  creer_le_compte();
  std::string hasard(400, '\0');
  for (std::size_t i = 0; i < hasard.size(); ++i) hasard[i] = static_cast<char>((i * 131 + 7) % 251);
  essai::ecrire_fichier(donnees() / "secrets/device", hasard);

  const std::string carte = (donnees() / "secrets/device").string();
  const std::string probleme = "la carte de cet appareil est abîmée (" + carte +
                               " : le secret device ne s'ouvre pas) : elle est mise de "
                               "côté sous " + carte + ".illisible, et l'appareil s'inscrira de nouveau au prochain "
                               "démarrage";
  {
    essai::Processus p = demarrer("abimee", avec_relais);
    EXPECT_NE(p.erreurs().find("[WARN  orvath::coeur] " + probleme + "\n"), std::string::npos) << p.erreurs();
    EXPECT_NE(p.erreurs().find("[WARN  orvath] Le compte de cet ordinateur ne s'ouvre pas : " + probleme + "\n"),
              std::string::npos)
        << p.erreurs();
    EXPECT_EQ(p.erreurs().find(compte_ouvert), std::string::npos) << p.erreurs();
    EXPECT_NE(essai::lire_fichier(donnees() / "orvath.log").find(probleme), std::string::npos);
    arreter(p);
  }
  EXPECT_FALSE(std::filesystem::exists(donnees() / "secrets/device"));
  EXPECT_EQ(essai::lire_fichier(donnees() / "secrets/device.illisible"), hasard);

  (void)relais.journal();
  essai::Processus p = demarrer("reinscription", avec_relais);
  EXPECT_NE(p.erreurs().find(compte_ouvert), std::string::npos) << p.erreurs();
  const auto chemins = chemins_servis(relais, "/v1/appareils");
  ASSERT_GE(chemins.size(), 2u);
  EXPECT_EQ(chemins[0], "/v1/defi");
  EXPECT_EQ(chemins[1], "/v1/appareils");
  arreter(p);
}

TEST_F(ProgrammeAvecCompte, SansRelaisLaMessagerieResteFermee) {
  {
    essai::Processus premier = demarrer("premier");
    arreter(premier);
  }
  creer_le_compte();
  essai::Processus p = demarrer("sans-relais");
  EXPECT_NE(p.erreurs().find("[INFO  orvath::coeur] compte : aucun relais n'est réglé, la messagerie reste fermée"),
            std::string::npos)
      << p.erreurs();
  EXPECT_FALSE(std::filesystem::exists(donnees() / "secrets/device"));
  arreter(p);
}

// The end signal is taken while the account's opening waits for a relay
// that never answers (the relay's own time limit is 30 s): the core stops
// at once, the hook socket is not left behind and the instance lock is free.
TEST_F(ProgrammeAvecCompte, LeSignalDeFinArreteUneOuvertureQuiAttendLeRelais) {
  essai::RelaisMuet relais;
  ASSERT_TRUE(relais.pret());
  {
    essai::Processus premier = demarrer("premier");
    arreter(premier);
  }
  creer_le_compte();
  essai::Processus p = essai::lancer_orvath(
      {"--donnees", donnees().string(), "--relais", relais.adresse(), "--relais-cle", essai::RelaisMuet::cle()},
      variables(), dossier.chemin(), "relais-muet");
  ASSERT_TRUE(relais.attendre_connexion(10s)) << p.erreurs();
  ASSERT_TRUE(p.attendre_erreurs("compte présent sur cet appareil")) << p.erreurs();
  EXPECT_EQ(p.erreurs().find(pret), std::string::npos) << "l'ouverture attend encore le relais\n" << p.erreurs();

  p.signaler(SIGTERM);
  const auto statut = p.attendre(3s);
  ASSERT_TRUE(statut) << "l'arrêt attend la fin de l'ouverture\n" << p.erreurs();
  ASSERT_TRUE(WIFEXITED(*statut)) << p.erreurs();
  EXPECT_EQ(WEXITSTATUS(*statut), 0) << p.erreurs();
  EXPECT_NE(p.erreurs().find("fin demandée par le signal"), std::string::npos) << p.erreurs();
  EXPECT_EQ(p.erreurs().find("erreur fatale"), std::string::npos) << p.erreurs();
  EXPECT_EQ(p.erreurs().find(pret), std::string::npos) << p.erreurs();
  EXPECT_FALSE(std::filesystem::exists(socket()));
  const int verrou = ::open((donnees() / "orvath-bureau.verrou").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(verrou, 0);
  EXPECT_EQ(::flock(verrou, LOCK_EX | LOCK_NB), 0) << "le verrou de l'instance est libre";
  ::close(verrou);
}

}  // namespace
}  // namespace orvath::bureau
