#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/correctifs/rendu_gpu/texte/peripherique_d_atlas.hpp"

namespace orvath::kit::rendu_gpu::essai {

// Textures held in memory: the atlas writes into them as it would into GPU
// textures, and the tests read the bytes back.
struct TextureEnMemoire {
  DescripteurDeTexture descripteur;
  std::vector<std::uint8_t> octets;
};

class PeripheriqueEnMemoire : public PeripheriqueDAtlas {
 public:
  std::expected<PoigneesDeTexture, ErreurTexte> creer_texture(const DescripteurDeTexture& d) override;
  void ecrire_texture(const PoigneesDeTexture& texture, std::uint32_t x, std::uint32_t y, std::uint32_t largeur,
                      std::uint32_t hauteur, std::span<const std::uint8_t> octets,
                      std::uint32_t octets_par_ligne) override;

  static TextureEnMemoire& de(const PoigneesDeTexture& p) { return *static_cast<TextureEnMemoire*>(p.texture.get()); }

  std::size_t textures_creees = 0;
  std::size_t ecritures = 0;
  std::vector<std::weak_ptr<void>> toutes;
};

}  // namespace orvath::kit::rendu_gpu::essai
