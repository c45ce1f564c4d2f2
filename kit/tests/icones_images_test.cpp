// The kit's icons drawn through the framework's SVG element in a colour,
// at the window's scale, and a PNG picture with translucent pixels and
// rounded corners, each equal to its committed reference image.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "cadriciel/cadre/app/actifs.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/illustration.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/correctifs/rendu_gpu/tests/soutien/hors_ecran.hpp"
#include "kit/icones.hpp"
#include "tests/soutien/chemins.hpp"

namespace orvath::kit {
namespace {

namespace cadre = cadriciel::cadre;

// The kit's table served by path, as the program's source does, and one
// PNG file.
class IconesSeules final : public cadre::SourceDActifs {
 public:
  std::vector<std::uint8_t> png;
  std::optional<std::span<const std::uint8_t>> charger(std::string_view chemin) const override {
    if (chemin == "essai.png" && !png.empty()) return std::span<const std::uint8_t>(png);
    for (const auto& i : icones_du_kit())
      if (chemin == "icons/" + std::string(i.nom) + ".svg") return i.octets;
    return std::nullopt;
  }
  std::vector<std::shared_ptr<const std::string>> lister(std::string_view) const override { return {}; }
};

class IconesEnImages : public rendu_gpu::essai::RenduHorsEcran {};

TEST_F(IconesEnImages, UneRangeeDIconesTeinteesALEchelleDeux) {
  auto p = cadriciel::plateforme::essai::PlateformeEssai::creer();
  ASSERT_TRUE(p);
  cadre::Application app(**p);
  install_theme(app);
  IconesSeules source;
  app.fixer_source_d_actifs(&source);
  cadre::CarteDesTouches carte;
  cadre::ArbreDeDispatch dispatch(carte);
  cadre::ContexteDeFenetre cx(dispatch);
  cx.fixer_application(&app);
  cx.fixer_echelle(2);
  const PTheme t = PTheme::built_in(false);
  auto rangee = cadre::div();
  rangee->style([](cadre::Style& s) {
    s.fond = Couleur::rgb(0xF2F4F7);
    s.largeur = cadre::Dimension::pourcent(100);
    s.hauteur = cadre::Dimension::pourcent(100);
    s.retour = cadre::RetourALaLigne::avec;
    s.ecart_colonnes = cadre::Dimension::px(4);
    s.ecart_lignes = cadre::Dimension::px(4);
    s.remplissage = {cadre::Dimension::px(4), cadre::Dimension::px(4), cadre::Dimension::px(4), cadre::Dimension::px(4)};
  });
  const char* noms[] = {"check", "x-bold", "caret-down", "bell", "gear-six", "warning", "window-close",
                        "window-maximize", "window-minimize", "trash", "sparkle", "seal-fill", "paperclip", "inconnue"};
  int i = 0;
  for (const char* n : noms) rangee->enfant(icon(n, ++i % 2 ? t.palette.ink : t.palette.accent, 16));
  cx.dessiner(*rangee, 128, 72);
  auto image = dessiner(cx.scene(), 128, 72, 2);
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(cadriciel::gpu::essai::egale_reference(
      *image, orvath::essais::racine() + "/kit/tests/references/icones-du-kit.png"));
  cadre::vider_les_illustrations();
}

TEST_F(IconesEnImages, UneImagePngAuxCoinsArrondis) {
  // A 24 × 24 picture: a red-to-blue ramp, fading out toward the bottom.
  cadriciel::gpu::essai::Image motif{24, 24, {}};
  for (std::uint32_t y = 0; y < 24; ++y)
    for (std::uint32_t x = 0; x < 24; ++x)
      motif.rgba.insert(motif.rgba.end(), {static_cast<std::uint8_t>(255 - x * 10), static_cast<std::uint8_t>(x * y / 3),
                                           static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(255 - y * 8)});
  const auto fichier = std::filesystem::temp_directory_path() / ("orvath-essai-" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(cadriciel::gpu::essai::ecrire_png(fichier, motif));
  IconesSeules source;
  {
    std::ifstream f(fichier, std::ios::binary);
    source.png.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(fichier);
  auto p = cadriciel::plateforme::essai::PlateformeEssai::creer();
  cadre::Application app(**p);
  app.fixer_source_d_actifs(&source);
  cadre::CarteDesTouches carte;
  cadre::ArbreDeDispatch dispatch(carte);
  cadre::ContexteDeFenetre cx(dispatch);
  cx.fixer_application(&app);
  auto page = cadre::div();
  page->style([](cadre::Style& s) {
    s.fond = Couleur::rgb(0x20303A);
    s.largeur = cadre::Dimension::pourcent(100);
    s.hauteur = cadre::Dimension::pourcent(100);
    s.ecart_colonnes = cadre::Dimension::px(8);
    s.remplissage = {cadre::Dimension::px(8), cadre::Dimension::px(8), cadre::Dimension::px(8), cadre::Dimension::px(8)};
  });
  for (float r : {0.0f, 10.0f}) {
    auto image = cadre::illustration("essai.png", {r, r, r, r});
    image->style([](cadre::Style& s) {
      s.largeur = cadre::Dimension::px(40);
      s.hauteur = cadre::Dimension::px(40);
    });
    page->enfant(std::move(image));
  }
  // A missing picture draws nothing.
  page->enfant(cadre::illustration("absente.png"));
  cx.dessiner(*page, 112, 56);
  auto rendu = dessiner(cx.scene(), 112, 56);
  ASSERT_TRUE(rendu.has_value());
  EXPECT_TRUE(cadriciel::gpu::essai::egale_reference(
      *rendu, orvath::essais::racine() + "/kit/tests/references/illustration-png.png"));
  cadre::vider_les_illustrations();
}

}  // namespace
}  // namespace orvath::kit
