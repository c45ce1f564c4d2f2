// A frame drawn offscreen through WGSL pipelines equals the committed
// reference image, with the validation layer silent.

#include <gtest/gtest.h>

#include "cadriciel/gpu/tests/soutien/image_essai.hpp"
#include "cadriciel/gpu/tests/soutien/scene_essai.hpp"
#include "cadriciel/gpu/tests/soutien/vulkan_essai.hpp"
#include "tests/soutien/chemins.hpp"

namespace orvath::cadriciel::gpu {
namespace {

using RenduHorsEcran = essai::EssaiVulkan;

TEST_F(RenduHorsEcran, EgaleLaReference) {
  essai::SceneEssai scene(*appareil_, FormatTexture::bgra8_unorm);
  auto cible = appareil_->creer_texture({"cible", {essai::cote_scene, essai::cote_scene, 1}, 1, 1,
                                         FormatTexture::bgra8_unorm,
                                         usage_texture::attachement_rendu | usage_texture::copie_source});
  scene.dessiner(cible->creer_vue());
  auto image = essai::lire_texture(*appareil_, cible);
  ASSERT_TRUE(image.has_value());
  EXPECT_TRUE(essai::egale_reference(*image, orvath::essais::racine() +
                                                  "/cadriciel/gpu/tests/references/quadrilateres.png"));
}

TEST_F(RenduHorsEcran, DeuxImagesDeSuiteSontIdentiques) {
  // Staged writes, layouts and resources survive from frame to frame.
  essai::SceneEssai scene(*appareil_, FormatTexture::rgba8_unorm);
  auto cible = appareil_->creer_texture({"cible", {essai::cote_scene, essai::cote_scene, 1}, 1, 1,
                                         FormatTexture::rgba8_unorm,
                                         usage_texture::attachement_rendu | usage_texture::copie_source});
  auto vue = cible->creer_vue();
  scene.dessiner(vue);
  auto premiere = essai::lire_texture(*appareil_, cible);
  scene.dessiner(vue);
  auto seconde = essai::lire_texture(*appareil_, cible);
  ASSERT_TRUE(premiere && seconde);
  EXPECT_EQ(*premiere, *seconde);
}

}  // namespace
}  // namespace orvath::cadriciel::gpu
