#include "cadriciel/gpu/descripteurs.hpp"

#include "cadriciel/gpu/erreur_gpu.hpp"

namespace orvath::cadriciel::gpu {

const char* nom_raison(RaisonPerte raison) {
  return raison == RaisonPerte::detruit ? "Destroyed" : "Unknown";
}

const char* nom_format(FormatTexture format) {
  switch (format) {
    case FormatTexture::indefini: return "Undefined";
    case FormatTexture::r8_unorm: return "R8Unorm";
    case FormatTexture::rg8_unorm: return "Rg8Unorm";
    case FormatTexture::rgba8_unorm: return "Rgba8Unorm";
    case FormatTexture::rgba8_unorm_srgb: return "Rgba8UnormSrgb";
    case FormatTexture::bgra8_unorm: return "Bgra8Unorm";
    case FormatTexture::bgra8_unorm_srgb: return "Bgra8UnormSrgb";
    case FormatTexture::rgb10a2_unorm: return "Rgb10a2Unorm";
    case FormatTexture::rgba16_float: return "Rgba16Float";
    case FormatTexture::rgba32_float: return "Rgba32Float";
    case FormatTexture::bc1_rgba_unorm: return "Bc1RgbaUnorm";
    case FormatTexture::bc1_rgba_unorm_srgb: return "Bc1RgbaUnormSrgb";
    case FormatTexture::bc2_rgba_unorm: return "Bc2RgbaUnorm";
    case FormatTexture::bc2_rgba_unorm_srgb: return "Bc2RgbaUnormSrgb";
    case FormatTexture::bc3_rgba_unorm: return "Bc3RgbaUnorm";
    case FormatTexture::bc3_rgba_unorm_srgb: return "Bc3RgbaUnormSrgb";
    case FormatTexture::bc7_rgba_unorm: return "Bc7RgbaUnorm";
    case FormatTexture::bc7_rgba_unorm_srgb: return "Bc7RgbaUnormSrgb";
    case FormatTexture::etc2_rgb8_unorm: return "Etc2Rgb8Unorm";
    case FormatTexture::etc2_rgb8_unorm_srgb: return "Etc2Rgb8UnormSrgb";
    case FormatTexture::etc2_rgb8a1_unorm: return "Etc2Rgb8A1Unorm";
    case FormatTexture::etc2_rgb8a1_unorm_srgb: return "Etc2Rgb8A1UnormSrgb";
    case FormatTexture::etc2_rgba8_unorm: return "Etc2Rgba8Unorm";
    case FormatTexture::etc2_rgba8_unorm_srgb: return "Etc2Rgba8UnormSrgb";
    case FormatTexture::astc_4x4_unorm: return "Astc4x4Unorm";
    case FormatTexture::astc_4x4_unorm_srgb: return "Astc4x4UnormSrgb";
  }
  return "Undefined";
}

FormatTexture sans_srgb(FormatTexture format) {
  using F = FormatTexture;
  switch (format) {
    case F::rgba8_unorm_srgb: return F::rgba8_unorm;
    case F::bgra8_unorm_srgb: return F::bgra8_unorm;
    case F::bc1_rgba_unorm_srgb: return F::bc1_rgba_unorm;
    case F::bc2_rgba_unorm_srgb: return F::bc2_rgba_unorm;
    case F::bc3_rgba_unorm_srgb: return F::bc3_rgba_unorm;
    case F::bc7_rgba_unorm_srgb: return F::bc7_rgba_unorm;
    case F::etc2_rgb8_unorm_srgb: return F::etc2_rgb8_unorm;
    case F::etc2_rgb8a1_unorm_srgb: return F::etc2_rgb8a1_unorm;
    case F::etc2_rgba8_unorm_srgb: return F::etc2_rgba8_unorm;
    case F::astc_4x4_unorm_srgb: return F::astc_4x4_unorm;
    default: return format;
  }
}

std::uint32_t octets_par_texel(FormatTexture format) {
  using F = FormatTexture;
  switch (format) {
    case F::r8_unorm: return 1;
    case F::rg8_unorm: return 2;
    case F::rgba8_unorm: case F::rgba8_unorm_srgb: case F::bgra8_unorm:
    case F::bgra8_unorm_srgb: case F::rgb10a2_unorm: return 4;
    case F::rgba16_float: return 8;
    case F::rgba32_float: return 16;
    default: return 0;
  }
}

std::string noms_usages_texture(std::uint32_t usages) {
  static constexpr std::pair<std::uint32_t, const char*> noms[] = {
      {usage_texture::copie_source, "COPY_SRC"},
      {usage_texture::copie_destination, "COPY_DST"},
      {usage_texture::liaison_texture, "TEXTURE_BINDING"},
      {usage_texture::liaison_stockage, "STORAGE_BINDING"},
      {usage_texture::attachement_rendu, "RENDER_ATTACHMENT"}};
  std::string texte;
  for (auto [bit, nom] : noms) {
    if ((usages & bit) == 0) continue;
    if (!texte.empty()) texte += " | ";
    texte += nom;
  }
  return texte.empty() ? "(none)" : texte;
}

std::string noms_fonctionnalites(Fonctionnalites f) {
  return f.contient(Fonctionnalite::melange_double_source) ? "DUAL_SOURCE_BLENDING" : "(none)";
}

const char* nom_type(TypeAppareil type) {
  switch (type) {
    case TypeAppareil::autre: return "Other";
    case TypeAppareil::integre: return "IntegratedGpu";
    case TypeAppareil::discret: return "DiscreteGpu";
    case TypeAppareil::virtuel: return "VirtualGpu";
    case TypeAppareil::processeur: return "Cpu";
  }
  return "Other";
}

const char* nom_moteur(Moteur moteur) {
  switch (moteur) {
    case Moteur::noop: return "Noop";
    case Moteur::vulkan: return "Vulkan";
    case Moteur::metal: return "Metal";
    case Moteur::dx12: return "Dx12";
    case Moteur::gl: return "Gl";
    case Moteur::webgpu_navigateur: return "BrowserWebGpu";
  }
  return "Noop";
}

}  // namespace orvath::cadriciel::gpu
