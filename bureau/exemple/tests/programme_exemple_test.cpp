// The built program in the sample mode, started as a user starts it:
// "orvath --exemple" with no network at all and an empty home is ready,
// its sample thread "exemple" beats, it holds no socket but its door,
// writes nothing outside its own private folders, and ends with status 0
// on SIGTERM. With a real account present in the home, the account's
// files stay byte for byte.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <thread>

#include "bureau/tests/lancement.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "protocole/aead.hpp"

namespace orvath::bureau::exemple {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view pret = "[INFO  orvath] Orvath est prête, sans fenêtre\n";

// Every entry below `racine`; a file with its bytes and its change time.
using Instantane = std::map<std::string, std::pair<std::string, std::int64_t>>;
Instantane instantane(const std::filesystem::path& racine) {
  Instantane fichiers;
  if (!std::filesystem::exists(racine)) return fichiers;
  for (const auto& entree : std::filesystem::recursive_directory_iterator(racine)) {
    struct stat etat{};
    if (::lstat(entree.path().c_str(), &etat) != 0) continue;
    const std::string relatif = std::filesystem::relative(entree.path(), racine).string();
    if (!S_ISREG(etat.st_mode)) {
      fichiers[relatif] = {"", 0};
      continue;
    }
    fichiers[relatif] = {essai::lire_fichier(entree.path()),
                         static_cast<std::int64_t>(etat.st_mtim.tv_sec) * 1000000000 + etat.st_mtim.tv_nsec};
  }
  return fichiers;
}

std::vector<std::string> noms_des_fils(pid_t pid) {
  std::vector<std::string> noms;
  for (const auto& t : std::filesystem::directory_iterator(fmt::format("/proc/{}/task", pid))) {
    std::string nom = essai::lire_fichier(t.path() / "comm");
    while (!nom.empty() && nom.back() == '\n') nom.pop_back();
    noms.push_back(nom);
  }
  return noms;
}

// The voluntary switches of the thread named `nom`: each beat sleeps once.
std::optional<std::uint64_t> reveils_du_fil(pid_t pid, std::string_view nom) {
  for (const auto& t : std::filesystem::directory_iterator(fmt::format("/proc/{}/task", pid))) {
    std::string comm = essai::lire_fichier(t.path() / "comm");
    if (comm != std::string(nom) + "\n") continue;
    std::ifstream statut(t.path() / "status");
    std::string ligne;
    while (std::getline(statut, ligne)) {
      if (ligne.starts_with("voluntary_ctxt_switches:")) return std::stoull(ligne.substr(24));
    }
  }
  return std::nullopt;
}

std::size_t nombre_de_sockets(pid_t pid) {
  std::size_t n = 0;
  for (const auto& fd : std::filesystem::directory_iterator(fmt::format("/proc/{}/fd", pid))) {
    std::error_code erreur;
    if (std::filesystem::read_symlink(fd.path(), erreur).string().starts_with("socket:")) ++n;
  }
  return n;
}

bool sans_reseau_possible() {
  const essai::Issue essai_unshare = [] {
    essai::DossierTemporaire d;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::execl("/usr/bin/unshare", "unshare", "-rn", "true", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    essai::Issue i;
    i.statut = WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
    return i;
  }();
  return essai_unshare.statut == 0;
}

class ProgrammeExemple : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"run", "tmp", "maison"}) std::filesystem::create_directories(dossier / d);
    std::filesystem::permissions(dossier / "run", std::filesystem::perms(0700));
  }
  std::vector<std::string> variables() const {
    return {"XDG_RUNTIME_DIR=" + (dossier / "run").string(), "TMPDIR=" + (dossier / "tmp").string(),
            "HOME=" + (dossier / "maison").string(), "ORVATH_JOURNAL=info", "ORVATH_JOURNAL_STYLE=never"};
  }
  // The same with the user's data folder in `donnees/orvath`.
  std::vector<std::string> variables_avec_donnees() const {
    auto v = variables();
    v.push_back("XDG_DATA_HOME=" + (dossier / "donnees").string());
    return v;
  }
  static void arreter(essai::Processus& p) {
    p.signaler(SIGTERM);
    const auto statut = p.attendre(20s);
    ASSERT_TRUE(statut) << p.erreurs();
    ASSERT_TRUE(WIFEXITED(*statut)) << p.erreurs();
    EXPECT_EQ(WEXITSTATUS(*statut), 0) << p.erreurs();
  }
  essai::DossierTemporaire dossier;
};

TEST_F(ProgrammeExemple, SansReseauNiComptePretEtSeulDansSesDossiers) {
  if (!sans_reseau_possible()) {
    if (std::getenv("CI") != nullptr && std::string_view(std::getenv("CI")) == "true") {
      FAIL() << "unshare -rn n'est pas possible ici";
    }
    GTEST_SKIP() << "unshare -rn n'est pas possible ici";
  }
  const Instantane avant = instantane(dossier.chemin());
  essai::Processus p =
      essai::lancer_orvath({"--exemple"}, variables(), dossier.chemin(), "exemple", {"/usr/bin/unshare", "-rn"});
  ASSERT_TRUE(p.attendre_erreurs(pret, 30s)) << p.erreurs();
  EXPECT_NE(p.erreurs().find("mode exemple"), std::string::npos) << p.erreurs();

  // The sample thread names itself once it runs.
  std::vector<std::string> fils;
  for (int i = 0; i < 300; ++i) {
    fils = noms_des_fils(p.pid());
    if (std::ranges::find(fils, "exemple") != fils.end()) break;
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_NE(std::ranges::find(fils, "exemple"), fils.end()) << fmt::format("{}", fmt::join(fils, ", "));
  // It beats: the sample thread wakes once a second.
  const auto debut = reveils_du_fil(p.pid(), "exemple");
  ASSERT_TRUE(debut);
  std::optional<std::uint64_t> plus_tard;
  for (int i = 0; i < 300; ++i) {
    std::this_thread::sleep_for(100ms);
    plus_tard = reveils_du_fil(p.pid(), "exemple");
    if (plus_tard && *plus_tard >= *debut + 2) break;
  }
  ASSERT_TRUE(plus_tard);
  EXPECT_GE(*plus_tard, *debut + 2);
  EXPECT_EQ(nombre_de_sockets(p.pid()), 1u) << "the door alone";
  arreter(p);

  // Nothing written outside the run folder's private folders of the sample
  // mode; the home and the temporary folder are untouched.
  const Instantane apres = instantane(dossier.chemin());
  for (const auto& [chemin, contenu] : apres) {
    if (chemin.starts_with("exemple.") || chemin == "run/orvath-exemple-instance" ||
        chemin.starts_with("run/orvath-exemple-instance/") || chemin == "run/orvath-exemple" ||
        chemin.starts_with("run/orvath-exemple/")) {
      continue;
    }
    const auto vu = avant.find(chemin);
    ASSERT_NE(vu, avant.end()) << "écrit : " << chemin;
    EXPECT_EQ(vu->second, contenu) << chemin;
  }
  EXPECT_FALSE(std::filesystem::exists(dossier / "run/orvath-exemple-instance/orvath-bureau.porte"));
}

TEST_F(ProgrammeExemple, UnCompteExistantResteIntact) {
  // The user's account in the standard data folder, made by the program
  // itself (its folder key kept beside it, as "--donnees" does), with its
  // sealed secret in place.
  const auto donnees = dossier / "donnees/orvath";
  {
    essai::Processus normal =
        essai::lancer_orvath({"--donnees", donnees.string()}, variables(), dossier.chemin(), "normal");
    ASSERT_TRUE(normal.attendre_erreurs(pret, 30s)) << normal.erreurs();
    arreter(normal);
  }
  const std::string cle = essai::lire_fichier(donnees / "secrets/.enveloppe");
  ASSERT_EQ(cle.size(), 32u);
  const protocole::Nonce nonce{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::string clair = "seize octets ici";
  const auto scelle = protocole::sceller_aes_gcm({reinterpret_cast<const std::uint8_t*>(cle.data()), cle.size()},
                                                 nonce,
                                                 {reinterpret_cast<const std::uint8_t*>(clair.data()), clair.size()}, {});
  ASSERT_TRUE(scelle);
  essai::ecrire_fichier(donnees / "secrets/entropy", std::string(scelle->begin(), scelle->end()));
  const Instantane avant = instantane(dossier / "donnees");
  ASSERT_GE(avant.size(), 4u);

  essai::Processus p = essai::lancer_orvath({"--exemple"}, variables_avec_donnees(), dossier.chemin(), "exemple");
  ASSERT_TRUE(p.attendre_erreurs(pret, 30s)) << p.erreurs();
  EXPECT_EQ(p.erreurs().find("compte présent"), std::string::npos) << p.erreurs();
  std::this_thread::sleep_for(1500ms);
  arreter(p);
  EXPECT_EQ(instantane(dossier / "donnees"), avant);
  EXPECT_TRUE(instantane(dossier / "maison").empty());
}

}  // namespace
}  // namespace orvath::bureau::exemple
