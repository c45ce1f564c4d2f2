#include "kit/correctifs/rendu_gpu/texte/peripherique_gpu.hpp"

namespace orvath::kit::rendu_gpu {

namespace gpu = cadriciel::gpu;

namespace {

gpu::FormatTexture format_gpu(FormatDeTexture f) {
  switch (f) {
    case FormatDeTexture::r8_unorm: return gpu::FormatTexture::r8_unorm;
    case FormatDeTexture::bgra8_unorm: return gpu::FormatTexture::bgra8_unorm;
    case FormatDeTexture::rgba8_unorm: break;
  }
  return gpu::FormatTexture::rgba8_unorm;
}

}  // namespace

PeripheriqueGpu::PeripheriqueGpu(std::shared_ptr<gpu::Appareil> appareil)
    : appareil_(std::move(appareil)), file_(appareil_->file()) {}

std::expected<PoigneesDeTexture, ErreurTexte> PeripheriqueGpu::creer_texture(const DescripteurDeTexture& d) {
  gpu::DescripteurTexture descripteur;
  descripteur.etiquette = d.etiquette;
  descripteur.taille = gpu::Etendue{d.largeur, d.hauteur, 1};
  descripteur.niveaux_mip = 1;
  descripteur.echantillons = 1;
  descripteur.format = format_gpu(d.format);
  descripteur.usage = gpu::usage_texture::copie_destination | gpu::usage_texture::liaison_texture;
  std::shared_ptr<gpu::Texture> texture = appareil_->creer_texture(descripteur);
  if (!texture) return std::unexpected(ErreurTexte{"impossible de créer une texture de l'atlas"});
  std::shared_ptr<gpu::VueTexture> vue = texture->creer_vue();
  if (!vue) return std::unexpected(ErreurTexte{"impossible de créer la vue d'une texture de l'atlas"});
  return PoigneesDeTexture{std::move(texture), std::move(vue)};
}

void PeripheriqueGpu::ecrire_texture(const PoigneesDeTexture& poignees, std::uint32_t x, std::uint32_t y,
                                     std::uint32_t largeur, std::uint32_t hauteur,
                                     std::span<const std::uint8_t> octets, std::uint32_t octets_par_ligne) {
  file_->ecrire_texture(texture_de(poignees), x, y, largeur, hauteur, octets, octets_par_ligne);
}

std::shared_ptr<gpu::Texture> PeripheriqueGpu::texture_de(const PoigneesDeTexture& p) {
  return std::static_pointer_cast<gpu::Texture>(p.texture);
}

std::shared_ptr<gpu::VueTexture> PeripheriqueGpu::vue_de(const PoigneesDeTexture& p) {
  return std::static_pointer_cast<gpu::VueTexture>(p.vue);
}

std::expected<std::shared_ptr<SpriteAtlas>, ErreurTexte> creer_sprite_atlas(std::shared_ptr<gpu::Appareil> appareil,
                                                                           gpu::FormatTexture format_couleur) {
  FormatDeTexture format;
  switch (format_couleur) {
    case gpu::FormatTexture::bgra8_unorm: format = FormatDeTexture::bgra8_unorm; break;
    case gpu::FormatTexture::rgba8_unorm: format = FormatDeTexture::rgba8_unorm; break;
    default: return std::unexpected(ErreurTexte{"format de couleur de l'atlas non pris en charge"});
  }
  const std::uint32_t cote = appareil->limites().max_texture_dimension_2d;
  return std::make_shared<SpriteAtlas>(std::make_shared<PeripheriqueGpu>(std::move(appareil)), format, cote);
}

}  // namespace orvath::kit::rendu_gpu
