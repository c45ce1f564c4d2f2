// The kit's icons drawn through the framework's SVG element in a colour,
// at the window's scale, equal to their committed reference image.

#include <gtest/gtest.h>

#include "cadriciel/cadre/app/actifs.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/elements/illustration.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/correctifs/rendu_gpu/tests/hors_ecran.hpp"
#include "kit/icones.hpp"

namespace orvath::kit {
namespace {

namespace cadre = cadriciel::cadre;

// The kit's table served by path, as the program's source does.
class IconesSeules final : public cadre::SourceDActifs {
 public:
  std::optional<std::span<const std::uint8_t>> charger(std::string_view chemin) const override {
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
      *image, std::string(ORVATH_RACINE) + "/kit/tests/references/icones-du-kit.png"));
  cadre::vider_les_illustrations();
}

}  // namespace
}  // namespace orvath::kit
