#pragma once

#include <cstdint>
#include <vector>

namespace orvath::kit::rendu_gpu {

enum class SourceDeGlyphe : std::uint8_t { contour, contour_couleur, bitmap_alpha, bitmap_couleur };

enum class ContenuDeGlyphe : std::uint8_t {
  masque,             // 1 byte a pixel
  masque_sous_pixel,  // 4 bytes a pixel, one coverage a channel
  couleur,            // 4 bytes a pixel, red-green-blue-alpha, premultiplied
};

// What one rendering of a glyph yields; rows top to bottom without padding.
struct RenderedGlyph {
  std::vector<std::uint8_t> octets;
  std::int32_t gauche = 0;
  // Distance of the top row above the baseline.
  std::int32_t haut = 0;
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
  SourceDeGlyphe source = SourceDeGlyphe::contour;
  ContenuDeGlyphe contenu = ContenuDeGlyphe::masque;
};

}  // namespace orvath::kit::rendu_gpu
