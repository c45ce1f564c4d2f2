// The kit's embedded fonts reach the text system from memory at install;
// a batch with a file that holds no face is refused.

#include <gtest/gtest.h>

#include <algorithm>

#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/correctifs/rendu_gpu/rendu_du_cadre.hpp"
#include "kit/polices_du_kit.hpp"
#include "kit/theme.hpp"

namespace orvath::kit {
namespace {

TEST(PolicesDuKit, LInstallationLesDonneAuSystemeDeTexte) {
  auto texte = rendu_gpu::RendererTextSystem::creer({.polices_installees = false, .locale = "fr-FR"});
  ASSERT_TRUE(texte);
  rendu_gpu::PolicesDuRendu registre(*texte);
  auto p = cadriciel::plateforme::essai::PlateformeEssai::creer();
  cadriciel::cadre::Application app(**p);
  app.fixer_registre_de_polices(&registre);
  install_theme(app);
  const auto familles = (*texte)->family_names();
  for (const char* f : {"IBM Plex Sans", "IBM Plex Sans Condensed", "IBM Plex Mono"})
    EXPECT_NE(std::find(familles.begin(), familles.end(), f), familles.end()) << f;
  EXPECT_EQ(polices_du_kit().size(), 7u);
  for (const auto& f : polices_du_kit()) EXPECT_GT(f.size(), 10000u);
  // Each of the seven is a face the text system resolves by family, weight and style.
  for (auto [famille, poids, italique] : {std::tuple{"IBM Plex Sans", 600, false}, {"IBM Plex Sans", 400, true},
                                          {"IBM Plex Mono", 500, false}}) {
    rendu_gpu::DescriptionDePolice d;
    d.famille = famille;
    d.poids = static_cast<float>(poids);
    d.style = italique ? rendu_gpu::StyleDePolice::italique : rendu_gpu::StyleDePolice::normal;
    d.features = std::make_shared<const std::vector<std::pair<std::string, std::uint32_t>>>();
    auto id = (*texte)->resolve_font(d);
    ASSERT_TRUE(id) << famille;
    EXPECT_EQ((*texte)->famille_de(*id), famille);
  }
}

TEST(PolicesDuKit, UnFichierSansFaceRefuseLeLot) {
  auto texte = rendu_gpu::RendererTextSystem::creer({.polices_installees = false, .locale = ""});
  ASSERT_TRUE(texte);
  rendu_gpu::PolicesDuRendu registre(*texte);
  static const std::uint8_t pas_une_police[] = "ceci n'est pas une police";
  const std::span<const std::uint8_t> lot[] = {polices_du_kit()[0], pas_une_police};
  EXPECT_FALSE(registre.enregistrer_polices(lot));
  const std::span<const std::uint8_t> bon[] = {polices_du_kit()[5]};
  EXPECT_TRUE(registre.enregistrer_polices(bon));
}

struct Refus final : cadriciel::cadre::RegistreDePolices {
  std::expected<void, cadriciel::plateforme::Erreur> enregistrer_polices(
      std::span<const std::span<const std::uint8_t>>) override {
    return std::unexpected(cadriciel::plateforme::Erreur{"non"});
  }
};

TEST(PolicesDuKit, UnRefusArreteLeProgrammeALInstallation) {
  EXPECT_DEATH(
      {
        Refus refus;
        auto p = cadriciel::plateforme::essai::PlateformeEssai::creer();
        cadriciel::cadre::Application app(**p);
        app.fixer_registre_de_polices(&refus);
        install_theme(app);
      },
      "IBM Plex is embedded in the crate");
}

}  // namespace
}  // namespace orvath::kit
