// Every primitive kind and style drawn offscreen through the renderer's
// WGSL pipelines on Vulkan equals its committed reference image, with the
// validation layer silent.

#include <gtest/gtest.h>

#include "cadriciel/gpu/tests/soutien/image_essai.hpp"
#include "cadriciel/gpu/tests/soutien/vulkan_essai.hpp"
#include "kit/correctifs/rendu_gpu/gpu_renderer.hpp"
#include "kit/correctifs/rendu_gpu/peripherique_gpu.hpp"
#include "kit/correctifs/rendu_gpu/tests/scenes_essai.hpp"
#include "tests/soutien/chemins.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

class RenduPrimitives : public cadriciel::gpu::essai::EssaiVulkan {
 protected:
  gpu::DescripteurAppareil descripteur() const override {
    auto d = EssaiVulkan::descripteur();
    d.limites = requested_limits(adaptateur_->limites());
    return d;
  }
  void SetUp() override {
    EssaiVulkan::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    contexte_ = std::make_shared<GpuContext>();
    contexte_->instance = instance_;
    contexte_->adapter = adaptateur_;
    contexte_->device = appareil_;
    contexte_->queue = appareil_->file();
    contexte_->health = std::make_shared<GpuHealth>();
    contexte_->dual_source_blending =
        appareil_->fonctionnalites().contient(gpu::Fonctionnalite::melange_double_source);
  }
  void TearDown() override {
    contexte_.reset();
    EssaiVulkan::TearDown();
  }

  // Draws the scene offscreen and reads it back.
  std::optional<cadriciel::gpu::essai::Image> dessiner(const std::function<Scene(SpriteAtlas&)>& construire,
                                                       gpu::ModeAlpha alpha = gpu::ModeAlpha::opaque) {
    auto atlas = std::make_shared<SpriteAtlas>(std::make_shared<PeripheriqueGpu>(appareil_, appareil_->file()),
                                               FormatDeTexture::bgra8_unorm, 4096);
    auto ressources = create_gpu_resources(*contexte_, nullptr, gpu::FormatTexture::bgra8_unorm, alpha, atlas);
    auto cible = appareil_->creer_texture({"cible", {essai::largeur_scene, essai::hauteur_scene, 1}, 1, 1,
                                           gpu::FormatTexture::bgra8_unorm,
                                           gpu::usage_texture::attachement_rendu | gpu::usage_texture::copie_source});
    const Scene scene = construire(*atlas);
    auto r = render_scene(*ressources, scene, cible->creer_vue(), essai::largeur_scene, essai::hauteur_scene,
                          alpha == gpu::ModeAlpha::premultiplie);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().chaine());
    return cadriciel::gpu::essai::lire_texture(*appareil_, cible);
  }

  std::shared_ptr<GpuContext> contexte_;
};

TEST_F(RenduPrimitives, ChaqueSceneEgaleSaReference) {
  for (const auto& s : essai::scenes_de_reference()) {
    auto image = dessiner(s.construire);
    ASSERT_TRUE(image.has_value()) << s.nom;
    EXPECT_TRUE(cadriciel::gpu::essai::egale_reference(
        *image, orvath::essais::racine() + "/kit/correctifs/rendu_gpu/tests/references/" + s.nom + ".png"))
        << s.nom;
  }
}

TEST_F(RenduPrimitives, UneSceneVideEffaceEnTransparent) {
  auto image = dessiner([](SpriteAtlas&) { return Scene{}; });
  ASSERT_TRUE(image.has_value());
  for (auto octet : image->rgba) ASSERT_EQ(octet, 0);
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
