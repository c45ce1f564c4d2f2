#pragma once

#include <memory>

#include "cadriciel/gpu/objets.hpp"
#include "kit/correctifs/rendu_gpu/texte/peripherique_d_atlas.hpp"
#include "kit/correctifs/rendu_gpu/texte/sprite_atlas.hpp"

namespace orvath::kit::rendu_gpu {

// The atlas's textures on a device of the GPU layer: textures made with
// the copy-destination and sampled usages, written through the device's
// queue.
class PeripheriqueGpu : public PeripheriqueDAtlas {
 public:
  explicit PeripheriqueGpu(std::shared_ptr<cadriciel::gpu::Appareil> appareil);

  std::expected<PoigneesDeTexture, ErreurTexte> creer_texture(const DescripteurDeTexture& descripteur) override;
  void ecrire_texture(const PoigneesDeTexture& texture, std::uint32_t x, std::uint32_t y, std::uint32_t largeur,
                      std::uint32_t hauteur, std::span<const std::uint8_t> octets,
                      std::uint32_t octets_par_ligne) override;

  // The GPU objects behind handles this class made.
  static std::shared_ptr<cadriciel::gpu::Texture> texture_de(const PoigneesDeTexture& poignees);
  static std::shared_ptr<cadriciel::gpu::VueTexture> vue_de(const PoigneesDeTexture& poignees);

 private:
  std::shared_ptr<cadriciel::gpu::Appareil> appareil_;
  std::shared_ptr<cadriciel::gpu::FileGpu> file_;
};

// The window's atlas on a device: the context's colour format (bgra8 or
// rgba8, unsigned normalised) and the device's largest 2-D texture side.
std::expected<std::shared_ptr<SpriteAtlas>, ErreurTexte> creer_sprite_atlas(
    std::shared_ptr<cadriciel::gpu::Appareil> appareil, cadriciel::gpu::FormatTexture format_couleur);

}  // namespace orvath::kit::rendu_gpu
