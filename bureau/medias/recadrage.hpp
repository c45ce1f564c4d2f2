#pragma once

// The export of a framed photo: the part of the picture under the crop
// frame, 512 × 512, on a white ground, as a JPEG of quality 90. The frame
// is given by its ratio (width over height), its zoom (1 shows the largest
// frame that fits, 8 the smallest) and its centre in picture pixels; the
// cut always lies inside the picture and is at least 1 × 1.
//
//   auto jpeg = exporter_recadrage(image, {.ratio = 1, .zoom = 2, .centre_x = 400, .centre_y = 300});

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "bureau/medias/decodage.hpp"

namespace orvath::bureau::medias {

struct CadreDeRecadrage {
  double ratio = 1.0;
  double zoom = 1.0;
  double centre_x = 0.0;
  double centre_y = 0.0;
};

struct Decoupe {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t largeur = 1;
  std::uint32_t hauteur = 1;
  bool operator==(const Decoupe&) const = default;
};

inline constexpr std::uint32_t cote_du_recadrage = 512;

// The rectangle cut for a picture of largeur × hauteur pixels (each at
// least 1). A frame centred past an edge is moved back inside.
Decoupe decoupe_de_recadrage(std::uint32_t largeur, std::uint32_t hauteur, const CadreDeRecadrage& cadre);

// The JPEG bytes of the framed part of a red-green-blue-alpha picture, or
// the French text of why it could not be written.
std::expected<std::vector<std::uint8_t>, std::string> exporter_recadrage(const ImageDecodee& image,
                                                                         const CadreDeRecadrage& cadre);

}  // namespace orvath::bureau::medias
