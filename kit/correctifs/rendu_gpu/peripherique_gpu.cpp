#include "kit/correctifs/rendu_gpu/peripherique_gpu.hpp"

namespace orvath::kit::rendu_gpu {

namespace gpu = orvath::cadriciel::gpu;

FormatDeTexture format_d_atlas(gpu::FormatTexture format) {
  return format == gpu::FormatTexture::rgba8_unorm ? FormatDeTexture::rgba8_unorm : FormatDeTexture::bgra8_unorm;
}

std::expected<PoigneesDeTexture, ErreurTexte> PeripheriqueGpu::creer_texture(const DescripteurDeTexture& d) {
  gpu::FormatTexture format = gpu::FormatTexture::r8_unorm;
  if (d.format == FormatDeTexture::bgra8_unorm) format = gpu::FormatTexture::bgra8_unorm;
  if (d.format == FormatDeTexture::rgba8_unorm) format = gpu::FormatTexture::rgba8_unorm;
  auto texture = device_->creer_texture(
      {d.etiquette, {d.largeur, d.hauteur, 1}, 1, 1, format,
       gpu::usage_texture::copie_destination | gpu::usage_texture::liaison_texture});
  auto vue = texture->creer_vue();
  return PoigneesDeTexture{texture, vue};
}

void PeripheriqueGpu::ecrire_texture(const PoigneesDeTexture& texture, std::uint32_t x, std::uint32_t y,
                                     std::uint32_t largeur, std::uint32_t hauteur,
                                     std::span<const std::uint8_t> octets, std::uint32_t octets_par_ligne) {
  auto t = std::static_pointer_cast<gpu::Texture>(texture.texture);
  queue_->ecrire_texture(t, x, y, largeur, hauteur, octets, octets_par_ligne);
}

}  // namespace orvath::kit::rendu_gpu
