#pragma once
// Test support: a fixture that draws the framework's scenes offscreen on
// Vulkan (validation layer on) through the scene translator and the
// renderer, with the kit's Plex faces, and reads the image back. Skips
// without a Vulkan adapter or without the Plex faces.

#include <cstdint>
#include <memory>
#include <optional>

#include "cadriciel/cadre/scene/scene.hpp"
#include "cadriciel/gpu/tests/soutien/image_essai.hpp"
#include "cadriciel/gpu/tests/soutien/vulkan_essai.hpp"
#include "kit/correctifs/rendu_gpu/gpu_context.hpp"
#include "kit/correctifs/rendu_gpu/rendu_du_cadre.hpp"

namespace orvath::kit::rendu_gpu::essai {

class RenduHorsEcran : public cadriciel::gpu::essai::EssaiVulkan {
 protected:
  gpu::DescripteurAppareil descripteur() const override;
  void SetUp() override;
  void TearDown() override;

  // The scene in a target of `largeur` × `hauteur` logical pixels at that
  // scale, read back as RGBA.
  std::optional<cadriciel::gpu::essai::Image> dessiner(const cadriciel::cadre::Scene& scene, std::uint32_t largeur,
                                                      std::uint32_t hauteur, float echelle = 1);

  std::shared_ptr<RendererTextSystem> texte_;
  std::shared_ptr<GpuContext> contexte_;
  std::shared_ptr<SpriteAtlas> atlas_;
  std::unique_ptr<TraducteurDeScene> traducteur_;
};

}  // namespace orvath::kit::rendu_gpu::essai
