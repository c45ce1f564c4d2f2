// The QR view read back by an independent decoder (zbarimg) from its
// drawing, with the smallest version at level M; and the copy buttons'
// clipboard against xclip as the other program, on a private X server with
// the delay on a manual clock: a copy is cleared only if still held.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "bureau/composants/qr.hpp"
#include "bureau/composants/tests/composants_essai.hpp"
#include "bureau/composants/textes.hpp"
#include "cadriciel/plateforme/x11/plateforme_x11.hpp"
#include "processus.hpp"
#include "serveur_x_prive.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::composants {
namespace {

using namespace std::chrono_literals;
namespace pl = cadriciel::plateforme;

// The version of a code: n = 4 v + 17.
std::uint32_t version(const CodeQr& c) { return (c.n - 17) / 4; }

TEST(CodeQr, PlusPetiteVersionAuNiveauM) {
  // Byte-mode capacities at level M of versions 1 to 10 (ISO/IEC 18004).
  const std::size_t octets[] = {14, 26, 42, 62, 84, 106, 122, 152, 180, 213};
  for (std::uint32_t v = 1; v <= 10; ++v) {
    const std::string juste(octets[v - 1], 'z'), plus(octets[v - 1] + 1, 'z');
    EXPECT_EQ(version(encoder_qr(juste)), v) << juste.size();
    EXPECT_EQ(version(encoder_qr(plus)), v + 1) << plus.size();
  }
  // Digits pack tighter: 34 fit version 1 at level M, 35 do not.
  EXPECT_EQ(version(encoder_qr(std::string(34, '7'))), 1u);
  EXPECT_EQ(version(encoder_qr(std::string(35, '7'))), 2u);
  // Past version 40 (2331 bytes at M), no modules.
  EXPECT_FALSE(encoder_qr(std::string(2332, 'z')).modules);
  EXPECT_TRUE(encoder_qr(std::string(2331, 'z')).modules);
}

class CodeQrLu : public essai::ComposantsEnImages {};

TEST_F(CodeQrLu, ZbarimgRendLeTexte) {
  const auto zbar = pl::essais::executer({"zbarimg", "--version"}, std::nullopt);
  if (zbar.statut != 0) ORVATH_ABSENT() << "zbarimg absent : lancer scripts/installer-dependances";
  const std::string textes[] = {"https://orvath.example/lien/4f2a9c?code=ÉLODIE-42", "0123456789",
                                "orvath:appareil/" + std::string(120, 'k')};
  const auto dossier = std::filesystem::temp_directory_path() / ("orvath-qr-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dossier);
  for (const std::string& texte : textes) {
    app_->fixer_global(kit::PTheme::built_in(false));
    dessiner_la_page([&](cadriciel::cadre::Div& p) { p.enfant(code_qr(texte)); }, 240, 240);
    auto image = image_de_la_page(240, 240);
    ASSERT_TRUE(image);
    const auto fichier = dossier / "code.png";
    ASSERT_TRUE(cadriciel::gpu::essai::ecrire_png(fichier, *image));
    const auto lu = pl::essais::executer({"zbarimg", "--raw", "-q", "-Sbinary", fichier.string()}, std::nullopt);
    EXPECT_EQ(lu.statut, 0);
    EXPECT_EQ(lu.sortie, texte);
  }
  std::filesystem::remove_all(dossier);
}

class PressePapiersX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { serveur_ = new std::optional<pl::essais::ServeurXPrive>(pl::essais::ServeurXPrive::demarrer()); }
  static void TearDownTestSuite() {
    delete serveur_;
    serveur_ = nullptr;
  }
  void SetUp() override {
    if (!serveur_ || !serveur_->has_value()) ORVATH_ABSENT() << "Xvfb n'a pas pu démarrer";
    affichage_ = (*serveur_)->affichage();
    auto p = pl::x11::PlateformeX11::ouvrir(affichage_, [this] { return maintenant_; });
    ASSERT_TRUE(p.has_value()) << p.error().message;
    plateforme_ = std::move(*p);
    app_ = std::make_unique<cadriciel::cadre::Application>(*plateforme_);
  }
  void avancer(std::chrono::nanoseconds d) {
    maintenant_ += d;
    plateforme_->boucle().tourner_sans_attendre();
  }
  // `xclip -o` while our loop serves the clipboard.
  std::optional<std::string> xclip_lit() {
    auto p = pl::essais::Processus::lancer({"xclip", "-o", "-selection", "clipboard"}, affichage_);
    if (!p) return std::nullopt;
    const auto statut = p->attendre(10s, [&] { plateforme_->boucle().tourner(5ms); });
    if (statut != 0) return std::nullopt;
    return p->sortie();
  }

  static std::optional<pl::essais::ServeurXPrive>* serveur_;
  std::string affichage_;
  pl::Instant maintenant_ = pl::Instant{} + std::chrono::hours(1);
  std::unique_ptr<pl::x11::PlateformeX11> plateforme_;
  std::unique_ptr<cadriciel::cadre::Application> app_;
};
std::optional<pl::essais::ServeurXPrive>* PressePapiersX11::serveur_ = nullptr;

TEST_F(PressePapiersX11, EffaceApresLeDelaiSiToujoursTenu) {
  copier_puis_effacer("code secret 1234", delai_d_effacement, *app_);
  EXPECT_EQ(xclip_lit(), "code secret 1234");
  avancer(299s);
  EXPECT_EQ(xclip_lit(), "code secret 1234");
  avancer(1s);
  EXPECT_EQ(xclip_lit(), "");
}

TEST_F(PressePapiersX11, LaisseCeQuUnAutreProgrammeAEcrit) {
  copier_puis_effacer("code secret 1234", delai_d_effacement, *app_);
  // xclip takes the clipboard and serves three requests: our wait below,
  // our delayed check, and the final read.
  auto xclip = pl::essais::Processus::lancer({"xclip", "-i", "-selection", "clipboard", "-loops", "3"}, affichage_,
                                             std::string("écrit ailleurs"));
  ASSERT_TRUE(xclip.has_value());
  ASSERT_EQ(xclip->attendre(10s), 0);
  std::optional<std::string> lu;
  const auto limite = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < limite) {
    plateforme_->boucle().tourner(5ms);
    auto r = plateforme_->lire_selection(pl::Selection::presse_papiers);
    if (r && *r && **r != "code secret 1234") {
      lu = **r;
      break;
    }
  }
  ASSERT_EQ(lu, "écrit ailleurs");
  avancer(300s);
  EXPECT_EQ(xclip_lit(), "écrit ailleurs");
}

TEST_F(PressePapiersX11, BoutonsDeCopie) {
  cadriciel::cadre::CarteDesTouches carte;
  cadriciel::cadre::ArbreDeDispatch dispatch{carte};
  cadriciel::cadre::ContexteDeFenetre cx{dispatch};
  const auto autre = [&] { ASSERT_TRUE(plateforme_->ecrire_selection(pl::Selection::presse_papiers, "autre")); };
  // The repeating form copies at every click.
  auto bouton = copier_le_texte("https://orvath.example/i/7");
  (*bouton)({}, cx, *app_);
  EXPECT_EQ(xclip_lit(), "https://orvath.example/i/7");
  autre();
  (*bouton)({}, cx, *app_);
  EXPECT_EQ(xclip_lit(), "https://orvath.example/i/7");
  // The single form copies once, then has nothing left.
  auto une = copier_le_texte_une_fois("une seule fois");
  (*une)({}, cx, *app_);
  EXPECT_EQ(xclip_lit(), "une seule fois");
  autre();
  (*une)({}, cx, *app_);
  EXPECT_EQ(xclip_lit(), "autre");
  // The menu's hook copies, then runs the control's own handler.
  int suite = 0;
  auto crochet = copier_puis("le message", kit::on_click([&](const auto&, auto&, auto&) { ++suite; }));
  (*crochet)({}, cx, *app_);
  EXPECT_EQ(xclip_lit(), "le message");
  EXPECT_EQ(suite, 1);
}

}  // namespace
}  // namespace orvath::composants
