#include "kit/correctifs/rendu_gpu/texte/glyph_raster_params.hpp"

#include <bit>

#include <fmt/format.h>

#include "kit/correctifs/rendu_gpu/texte/hachage_rapide.hpp"

namespace orvath::kit::rendu_gpu {

std::uint64_t hacher(const GlyphRasterParams& p, std::uint64_t graine) {
  HachageRapide h(graine);
  h.ajouter(p.font_id);
  h.ajouter(p.glyph_id);
  h.ajouter(std::bit_cast<std::uint32_t>(p.font_size));
  h.ajouter(p.subpixel_variant[0]);
  h.ajouter(p.subpixel_variant[1]);
  h.ajouter(std::bit_cast<std::uint32_t>(p.scale_factor));
  h.ajouter(p.is_emoji);
  h.ajouter(p.subpixel_rendering);
  h.ajouter(p.dilation);
  return h.valeur();
}

std::string forme_de_debogage(const GlyphRasterParams& p) {
  return fmt::format(
      "GlyphRasterParams {{ font_id: {}, glyph_id: {}, font_size: {}, subpixel_variant: ({}, {}), scale_factor: {}, "
      "is_emoji: {}, subpixel_rendering: {}, dilation: {} }}",
      p.font_id, p.glyph_id, p.font_size, p.subpixel_variant[0], p.subpixel_variant[1], p.scale_factor, p.is_emoji,
      p.subpixel_rendering, p.dilation);
}

}  // namespace orvath::kit::rendu_gpu
