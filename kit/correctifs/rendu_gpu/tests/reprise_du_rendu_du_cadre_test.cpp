// The framework window's renderer on the fake GPU backend: it follows the
// window's size and scale, and after the device is lost the next frame
// rebuilds the GPU objects, places the text's glyphs again in the reset
// atlas and presents.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cadriciel/gpu/factice/instance_factice.hpp"
#include "cadriciel/plateforme/fenetre.hpp"
#include "kit/correctifs/rendu_gpu/gpu_renderer.hpp"
#include "kit/correctifs/rendu_gpu/rendu_du_cadre.hpp"
#include "kit/correctifs/rendu_gpu/texte/tests/soutien/polices_d_essai.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

namespace cadre = cadriciel::cadre;
namespace plateforme = cadriciel::plateforme;
using gpu::factice::AppareilFactice;
using gpu::factice::InstanceFactice;
using gpu::factice::SurfaceFactice;

// An X11 or a Wayland window as far as the renderer sees it: handles
// without a connection (the fake backend draws nowhere), a size and a scale.
class FenetreSansServeur final : public plateforme::Fenetre {
 public:
  explicit FenetreSansServeur(plateforme::PoigneesBrutes poignees) : poignees_(poignees) {}
  plateforme::Taille taille() const override { return {200, 100}; }
  double echelle() const override { return 1; }
  plateforme::Rectangle limites() const override { return {}; }
  std::optional<plateforme::Point> position_du_pointeur() const override { return std::nullopt; }
  plateforme::Modificateurs modificateurs() const override { return {}; }
  bool est_active() const override { return true; }
  bool est_maximisee() const override { return false; }
  bool est_minimisee() const override { return false; }
  plateforme::Apparence apparence() const override { return plateforme::Apparence::claire; }
  plateforme::Decorations decorations() const override { return plateforme::DecorationsServeur{}; }
  plateforme::PoigneesBrutes poignees() const override { return poignees_; }
  void fixer_titre(const std::string&) override {}
  void deplacer(plateforme::Point) override {}
  void redimensionner(plateforme::Taille) override {}
  void activer() override {}
  void minimiser() override {}
  void basculer_maximisation() override {}
  void fermer() override {}
  void commencer_deplacement() override {}
  void commencer_redimensionnement(plateforme::BordDeRedimensionnement) override {}
  void demander_decorations(plateforme::DecorationsVoulues) override {}
  void fixer_marge_client(double) override {}
  double marge_client() const override { return 0; }
  void fixer_rayons_des_coins(plateforme::RayonsDesCoins) override {}
  void fixer_curseur(plateforme::Curseur) override {}
  void fixer_fond(plateforme::Fond) override {}
  void demander_image() override { ++images_demandees; }
  int images_demandees = 0;

 private:
  plateforme::PoigneesBrutes poignees_;
};

gpu::factice::ReglagesAdaptateur carte() {
  gpu::factice::ReglagesAdaptateur r;
  r.description = {"Carte", 0x10de, 0x2684, gpu::TypeAppareil::discret, gpu::Moteur::vulkan, "pilote", "1.0"};
  r.limites.min_uniform_buffer_offset_alignment = 256;
  r.limites.min_storage_buffer_offset_alignment = 256;
  return r;
}

cadre::Scene scene_avec_texte() {
  cadre::Scene scene;
  cadre::Quadrilatere q;
  q.bornes = {0, 0, 200, 100};
  q.masque = q.bornes;
  q.fond = cadre::Couleur::rgb(0xffffff);
  scene.ajouter(q);
  cadre::LigneDeTexte l;
  l.x = 10;
  l.y = 10;
  l.masque = q.bornes;
  l.texte = "Bonjour";
  scene.ajouter(l);
  return scene;
}

// The same on an X11 window and on a Wayland one: the surface is made
// again on the window's own handles after the loss.
class RepriseDuRenduDuCadre : public ::testing::TestWithParam<plateforme::PoigneesBrutes> {};

bool meme_fenetre(const gpu::PoigneeFenetre& surface, const plateforme::PoigneesBrutes& fenetre) {
  if (const auto* x = std::get_if<plateforme::PoigneesX11>(&fenetre))
    return std::holds_alternative<gpu::PoigneeXcb>(surface) && std::get<gpu::PoigneeXcb>(surface).fenetre == x->fenetre;
  if (const auto* w = std::get_if<plateforme::PoigneesWayland>(&fenetre))
    return std::holds_alternative<gpu::PoigneeWayland>(surface) &&
           std::get<gpu::PoigneeWayland>(surface).surface == w->surface;
  return false;
}

int affichage_factice, surface_factice;

INSTANTIATE_TEST_SUITE_P(X11EtWayland, RepriseDuRenduDuCadre,
                         ::testing::Values(plateforme::PoigneesBrutes{plateforme::PoigneesX11{nullptr, 42, 0, 0}},
                                           plateforme::PoigneesBrutes{plateforme::PoigneesWayland{
                                               &affichage_factice, &surface_factice}}));

TEST_P(RepriseDuRenduDuCadre, LaFenetreSuitSaTailleEtRedessineApresLaPerteDuPeripherique) {
  auto texte = essai::systeme_avec_plex();
  if (!texte) ORVATH_ABSENT() << "polices IBM Plex absentes : lancer scripts/installer-outils";
  auto instance = std::make_shared<InstanceFactice>(std::vector{carte()});
  FenetreSansServeur fenetre(GetParam());
  OptionsDuRenduDuCadre options;
  options.creer_instance = [instance]() -> std::expected<std::shared_ptr<gpu::Instance>, ErreurRendu> {
    return instance;
  };
  auto rendu = RenduDuCadre::pour_fenetre(fenetre, texte, options);
  ASSERT_TRUE(rendu.has_value()) << rendu.error().chaine();
  auto& r = **rendu;
  const auto scene = scene_avec_texte();
  auto surface = [&] { return static_cast<SurfaceFactice*>(r.renderer().resources()->surface.get()); };

  r.dessiner(scene, 200, 100, 1);
  EXPECT_EQ(surface()->presentations, 1u);
  const auto tuiles = r.renderer().atlas()->nombre_de_tuiles();
  EXPECT_GE(tuiles, 5u);  // B, o, n, j, u, r: one tile a glyph, the two o's share one

  // A new size or scale reconfigures the surface in device pixels.
  r.dessiner(scene, 150, 80, 2);
  EXPECT_EQ(r.renderer().surface_configuration().largeur, 300u);
  EXPECT_EQ(r.renderer().surface_configuration().hauteur, 160u);

  const auto ancien = **r.contexte();
  static_cast<AppareilFactice&>(*ancien->device).perdre(gpu::RaisonPerte::inconnue, "perdu");
  ASSERT_TRUE(r.renderer().device_lost());
  r.dessiner(scene, 150, 80, 2);
  EXPECT_FALSE(r.renderer().device_lost());
  EXPECT_NE(**r.contexte(), ancien);
  EXPECT_EQ(surface()->presentations, 1u);  // the new surface's first frame
  ASSERT_EQ(instance->poignees_des_surfaces.size(), 2u);
  EXPECT_TRUE(meme_fenetre(instance->poignees_des_surfaces[1], GetParam()))
      << "la surface n'est pas refaite sur la fenêtre";
  EXPECT_EQ(r.renderer().surface_configuration().largeur, 300u);
  // The glyphs of the frame (at scale 2 now) are in the atlas of the new device.
  EXPECT_GE(r.renderer().atlas()->nombre_de_tuiles(), 5u);
  EXPECT_EQ(r.renderer().atlas()->nombre_de_textures(TextureKind::Monochrome), 1u);
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
