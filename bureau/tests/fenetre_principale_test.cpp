// The main window: its size and place on the primary display, and the
// built program under a private X server run by openbox: the sample mode
// opens one window "Orvath" of class "orvath", whose closing by the window
// manager ends the program, as an end signal does.

#include "bureau/fenetre_principale.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "bureau/tests/lancement.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "processus.hpp"
#include "serveur_x_prive.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::bureau {
namespace {

using namespace std::chrono_literals;
namespace plateforme = cadriciel::plateforme;
namespace essais = plateforme::essais;

TEST(FenetrePrincipale, TailleEtPlaceSurLEcran) {
  struct Cas {
    std::optional<plateforme::Rectangle> ecran;
    plateforme::Taille taille;
    plateforme::Point origine;
  };
  const Cas cas[] = {
      {plateforme::Rectangle{{0, 0}, {1024, 768}}, {1024, 768}, {0, 0}},
      {plateforme::Rectangle{{0, 0}, {2560, 1440}}, {1240, 820}, {660, 310}},
      {plateforme::Rectangle{{0, 0}, {1280, 800}}, {1240, 800}, {20, 0}},
      // A second display placed right of the first.
      {plateforme::Rectangle{{1920, 0}, {1920, 1080}}, {1240, 820}, {2260, 130}},
      {std::nullopt, {1240, 820}, {0, 0}},
  };
  for (const Cas& c : cas) {
    std::optional<plateforme::Ecran> ecran;
    if (c.ecran) ecran = plateforme::Ecran{1, "essai", *c.ecran, true};
    const auto o = options_de_la_fenetre_principale(ecran, false);
    EXPECT_EQ(o.taille, c.taille) << (c.ecran ? c.ecran->taille.largeur : 0);
    ASSERT_TRUE(o.origine);
    EXPECT_EQ(*o.origine, c.origine) << (c.ecran ? c.ecran->taille.largeur : 0);
    EXPECT_EQ(o.taille_minimale, (plateforme::Taille{960, 600}));
    EXPECT_EQ(o.titre, "Orvath");
    EXPECT_EQ(o.identifiant_application, "orvath");
    EXPECT_TRUE(o.afficher);
    EXPECT_TRUE(o.donner_le_focus);
  }
  const auto fond = options_de_la_fenetre_principale(std::nullopt, true);
  EXPECT_FALSE(fond.afficher);
  EXPECT_FALSE(fond.donner_le_focus);
}

class FenetrePrincipaleX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!essais::Processus::lancer({"openbox", "--version"}, std::nullopt))
      ORVATH_ABSENT() << "openbox absent : lancer scripts/installer-dependances";
    if (!essais::Processus::lancer({"xdotool", "--version"}, std::nullopt))
      ORVATH_ABSENT() << "xdotool absent : lancer scripts/installer-dependances";
    auto serveur = essais::ServeurXPrive::demarrer();
    ASSERT_TRUE(serveur.has_value()) << "Xvfb n'a pas pu démarrer";
    serveur_.emplace(std::move(*serveur));
    auto openbox = essais::lancer_openbox(*serveur_);
    ASSERT_TRUE(openbox.has_value()) << "openbox ne gère pas l'écran";
    openbox_.emplace(std::move(*openbox));
    std::filesystem::create_directories(dossier.chemin() / "run");
    std::filesystem::permissions(dossier.chemin() / "run", std::filesystem::perms(0700));
    std::filesystem::create_directories(dossier.chemin() / "tmp");
  }

  std::string x(const std::vector<std::string>& commande) {
    return essais::executer(commande, serveur_->affichage()).sortie;
  }
  std::vector<std::string> variables() const {
    return {"DISPLAY=" + serveur_->affichage(), "XDG_RUNTIME_DIR=" + (dossier.chemin() / "run").string(),
            "TMPDIR=" + (dossier.chemin() / "tmp").string(), "HOME=" + (dossier.chemin() / "maison").string(),
            "ORVATH_JOURNAL=info", "ORVATH_JOURNAL_STYLE=never"};
  }
  // The program's one visible window of class "orvath", waited for.
  std::string fenetre_d_orvath() {
    const auto limite = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < limite) {
      const std::string trouvees = x({"xdotool", "search", "--onlyvisible", "--class", "orvath"});
      if (!trouvees.empty()) return trouvees.substr(0, trouvees.find('\n'));
      std::this_thread::sleep_for(50ms);
    }
    return {};
  }
  static void attendre_la_fin(essai::Processus& p) {
    const auto statut = p.attendre(20s);
    ASSERT_TRUE(statut) << p.erreurs();
    ASSERT_TRUE(WIFEXITED(*statut)) << p.erreurs();
    EXPECT_EQ(WEXITSTATUS(*statut), 0) << p.erreurs();
  }

  std::optional<essais::ServeurXPrive> serveur_;
  std::optional<essais::Processus> openbox_;
  essai::DossierTemporaire dossier;
};

TEST_F(FenetrePrincipaleX11, LExempleOuvreLaFenetreQueLaFermetureArrete) {
  essai::Processus orvath = essai::lancer_orvath({"--exemple"}, variables(), dossier.chemin(), "fenetre");
  const std::string id = fenetre_d_orvath();
  ASSERT_FALSE(id.empty()) << orvath.erreurs();
  EXPECT_TRUE(orvath.attendre_erreurs("fenêtre principale ouverte")) << orvath.erreurs();
  EXPECT_NE(x({"xprop", "-id", id, "WM_CLASS"}).find("\"orvath\""), std::string::npos);
  EXPECT_NE(x({"xprop", "-id", id, "_NET_WM_NAME"}).find("\"Orvath\""), std::string::npos);
  // On the 1280 × 800 screen: as wide as asked, as high as the screen.
  const std::string geometrie = x({"xdotool", "getwindowgeometry", id});
  EXPECT_NE(geometrie.find("Geometry: 1240x800"), std::string::npos) << geometrie;
  EXPECT_NE(x({"xprop", "-id", id, "WM_NORMAL_HINTS"}).find("minimum size: 960 by 600"), std::string::npos);

  // The window manager's close button asks the window to close.
  x({"xdotool", "windowactivate", "--sync", id});
  x({"xdotool", "key", "--window", id, "alt+F4"});
  attendre_la_fin(orvath);
}

TEST_F(FenetrePrincipaleX11, UnSignalDeFinFermeLaFenetre) {
  essai::Processus orvath = essai::lancer_orvath({"--exemple"}, variables(), dossier.chemin(), "signal");
  ASSERT_FALSE(fenetre_d_orvath().empty()) << orvath.erreurs();
  orvath.signaler(SIGTERM);
  attendre_la_fin(orvath);
  EXPECT_NE(orvath.erreurs().find("fin demandée par le signal 15"), std::string::npos) << orvath.erreurs();
}

}  // namespace
}  // namespace orvath::bureau
