#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "kit/correctifs/rendu_gpu/texte/erreur_texte.hpp"

namespace orvath::kit::rendu_gpu {

enum class FormatDeTexture : std::uint8_t {
  r8_unorm,     // one 8-bit channel
  bgra8_unorm,  // blue-green-red-alpha, 8 bits each
  rgba8_unorm,  // red-green-blue-alpha, 8 bits each
};

inline std::uint32_t octets_par_pixel(FormatDeTexture f) { return f == FormatDeTexture::r8_unorm ? 1 : 4; }

// An atlas texture: two-dimensional, one mip level, one sample, depth 1,
// usable as copy destination and for sampling, no extra view formats.
struct DescripteurDeTexture {
  std::string etiquette;
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
  FormatDeTexture format = FormatDeTexture::r8_unorm;
  friend bool operator==(const DescripteurDeTexture&, const DescripteurDeTexture&) = default;
};

// The GPU objects of one texture; the texture lives as long as its handles.
struct PoigneesDeTexture {
  std::shared_ptr<void> texture;
  std::shared_ptr<void> vue;
};

// What the atlas needs of the GPU device and queue: create a texture with
// its default view, and write bytes into a rectangle of it (mip level 0).
class PeripheriqueDAtlas {
 public:
  virtual ~PeripheriqueDAtlas() = default;
  virtual std::expected<PoigneesDeTexture, ErreurTexte> creer_texture(const DescripteurDeTexture& descripteur) = 0;
  virtual void ecrire_texture(const PoigneesDeTexture& texture, std::uint32_t x, std::uint32_t y,
                              std::uint32_t largeur, std::uint32_t hauteur, std::span<const std::uint8_t> octets,
                              std::uint32_t octets_par_ligne) = 0;
};

}  // namespace orvath::kit::rendu_gpu
