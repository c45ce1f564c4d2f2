#pragma once

#include <expected>

#include "kit/correctifs/rendu_gpu/texte/erreur_texte.hpp"
#include "kit/correctifs/rendu_gpu/texte/glyph_raster_params.hpp"
#include "kit/correctifs/rendu_gpu/texte/police_ouverte.hpp"
#include "kit/correctifs/rendu_gpu/texte/rendered_glyph.hpp"

namespace orvath::kit::rendu_gpu {

// Renders one glyph of an opened face at the parameters' size, subpixel
// offset and format, trying the sources in order (colour glyphs: colour
// outline, colour bitmap, outline; others: exact-size alpha bitmap,
// outline). Subpixel coverage is three grayscale renders shifted by +0.3, 0
// and -0.3 pixel, one per channel. Uses the face's FreeType state: one
// caller at a time.
std::expected<RenderedGlyph, ErreurTexte> rasteriser_glyphe(const PoliceOuverte& police,
                                                           const GlyphRasterParams& parametres);

}  // namespace orvath::kit::rendu_gpu
