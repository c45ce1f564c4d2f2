#include "bureau/medias/recadrage.hpp"

#include <algorithm>
#include <cmath>

#include "bureau/medias/redimensionnement.hpp"

namespace orvath::bureau::medias {

namespace {

// Rounded half away from zero and kept within 0 to 2^32 − 1.
std::uint64_t arrondi_sature(double v) {
  if (!(v > 0.0)) return 0;
  return static_cast<std::uint64_t>(std::min(std::round(v), 4294967295.0));
}

}  // namespace

Decoupe decoupe_de_recadrage(std::uint32_t largeur, std::uint32_t hauteur, const CadreDeRecadrage& cadre) {
  const double l = largeur, h = hauteur;
  const double ratio = cadre.ratio;
  const double zoom = cadre.zoom;
  const double h_r = h * ratio;
  const double w = (std::isnan(h_r) ? l : std::min(l, h_r)) / zoom;
  const double hw = w / ratio;
  const auto cote = [](double v, std::uint32_t limite) {
    const std::uint64_t c = arrondi_sature(v);
    return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(c, 1, limite));
  };
  const std::uint32_t cl = cote(w, largeur);
  const std::uint32_t ch = cote(hw, hauteur);
  // The origin, moved so that the whole cut lies in the picture.
  const auto origine = [](double centre, double demi, std::uint32_t taille, std::uint32_t cut) {
    const std::uint64_t o = arrondi_sature(std::max(centre - demi, 0.0));
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(o, taille - cut));
  };
  return {origine(cadre.centre_x, w / 2, largeur, cl), origine(cadre.centre_y, hw / 2, hauteur, ch), cl, ch};
}

std::expected<std::vector<std::uint8_t>, std::string> exporter_recadrage(const ImageDecodee& image,
                                                                         const CadreDeRecadrage& cadre) {
  if (image.largeur == 0 || image.hauteur == 0) return std::unexpected(std::string("la photo est vide"));
  const Decoupe d = decoupe_de_recadrage(image.largeur, image.hauteur, cadre);
  const ImageDecodee finale =
      redimensionner(decouper(image, d.x, d.y, d.largeur, d.hauteur), cote_du_recadrage, cote_du_recadrage, Filtre::Lanczos3);
  std::vector<std::uint8_t> rgb(std::size_t{cote_du_recadrage} * cote_du_recadrage * 3);
  for (std::size_t i = 0, j = 0; i < finale.pixels.size(); i += 4, j += 3) {
    const float a = static_cast<float>(finale.pixels[i + 3]) / 255.0f;
    for (int c = 0; c < 3; ++c) {
      const float v = static_cast<float>(finale.pixels[i + static_cast<std::size_t>(c)]) * a + (1.0f - a) * 255.0f;
      rgb[j + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f));
    }
  }
  auto jpeg = encoder_jpeg(rgb, cote_du_recadrage, cote_du_recadrage, 90);
  if (!jpeg) return std::unexpected("la photo recadrée ne s'enregistre pas : " + jpeg.error());
  return jpeg;
}

}  // namespace orvath::bureau::medias
