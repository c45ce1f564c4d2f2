#pragma once
// A sprite atlas that keeps its pages nowhere: the benchmarks that build
// frames with the real text system but no GPU measure the frame's work,
// not the uploads.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>

#include "kit/correctifs/rendu_gpu/texte/peripherique_d_atlas.hpp"
#include "kit/correctifs/rendu_gpu/texte/sprite_atlas.hpp"

namespace orvath::bancs {

class PeripheriqueMuet final : public kit::rendu_gpu::PeripheriqueDAtlas {
 public:
  std::expected<kit::rendu_gpu::PoigneesDeTexture, kit::rendu_gpu::ErreurTexte> creer_texture(
      const kit::rendu_gpu::DescripteurDeTexture&) override {
    return kit::rendu_gpu::PoigneesDeTexture{std::make_shared<int>(0), std::make_shared<int>(0)};
  }
  void ecrire_texture(const kit::rendu_gpu::PoigneesDeTexture&, std::uint32_t, std::uint32_t, std::uint32_t,
                      std::uint32_t, std::span<const std::uint8_t>, std::uint32_t) override {}
};

inline std::shared_ptr<kit::rendu_gpu::SpriteAtlas> atlas_muet() {
  return std::make_shared<kit::rendu_gpu::SpriteAtlas>(std::make_shared<PeripheriqueMuet>(),
                                                       kit::rendu_gpu::FormatDeTexture::bgra8_unorm, 4096);
}

}  // namespace orvath::bancs
