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
  // The cut laid over white (a JPEG has no transparency), then resampled:
  // the same as resampling the colours weighted by alpha and laying the
  // result over white, as resampling is linear.
  std::vector<std::uint8_t> coupe(std::size_t{d.largeur} * d.hauteur * 3);
  for (std::uint32_t y = 0; y < d.hauteur; ++y) {
    const std::uint8_t* p = image.pixels.data() + ((std::size_t{d.y} + y) * image.largeur + d.x) * 4;
    std::uint8_t* q = coupe.data() + std::size_t{y} * d.largeur * 3;
    for (std::uint32_t x = 0; x < d.largeur; ++x, p += 4, q += 3) {
      const std::uint32_t a = p[3];
      for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>((p[c] * a + 255 * (255 - a) + 127) / 255);
    }
  }
  const std::vector<std::uint8_t> rgb =
      redimensionner_lanczos(coupe, d.largeur, d.hauteur, 3, cote_du_recadrage, cote_du_recadrage);
  auto jpeg = encoder_jpeg(rgb, cote_du_recadrage, cote_du_recadrage, 90);
  if (!jpeg) return std::unexpected("la photo recadrée ne s'enregistre pas : " + jpeg.error());
  return jpeg;
}

}  // namespace orvath::bureau::medias
