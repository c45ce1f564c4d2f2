#pragma once
// The sprite atlas's view of the GPU: textures made on the context's device
// and written through its queue.

#include <memory>

#include "cadriciel/gpu/objets.hpp"
#include "kit/correctifs/rendu_gpu/texte/peripherique_d_atlas.hpp"

namespace orvath::kit::rendu_gpu {

class PeripheriqueGpu final : public PeripheriqueDAtlas {
 public:
  PeripheriqueGpu(std::shared_ptr<cadriciel::gpu::Appareil> device, std::shared_ptr<cadriciel::gpu::FileGpu> queue)
      : device_(std::move(device)), queue_(std::move(queue)) {}
  std::expected<PoigneesDeTexture, ErreurTexte> creer_texture(const DescripteurDeTexture& descripteur) override;
  void ecrire_texture(const PoigneesDeTexture& texture, std::uint32_t x, std::uint32_t y, std::uint32_t largeur,
                      std::uint32_t hauteur, std::span<const std::uint8_t> octets,
                      std::uint32_t octets_par_ligne) override;

 private:
  std::shared_ptr<cadriciel::gpu::Appareil> device_;
  std::shared_ptr<cadriciel::gpu::FileGpu> queue_;
};

FormatDeTexture format_d_atlas(cadriciel::gpu::FormatTexture format);

}  // namespace orvath::kit::rendu_gpu
