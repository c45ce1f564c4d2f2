#include "bureau/coeur/image_reduite.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "bureau/medias/decodage.hpp"
#include "bureau/medias/redimensionnement.hpp"
#include "donnees/fichiers.hpp"

namespace orvath::bureau::images {

namespace {

using Octets = std::vector<std::uint8_t>;

std::uint32_t cote_arrondi(double valeur) {
  const double r = std::round(valeur);
  if (!(r >= 1.0)) return 1;
  if (r >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(r);
}

int qualite_jpeg(double q) {
  const double v = std::round(q * 100.0);
  if (!(v >= 1.0)) return 1;
  return v > 100.0 ? 100 : static_cast<int>(v);
}

std::optional<Image> decoder_et_reduire(std::span<const std::uint8_t> octets, std::uint32_t cote) {
  auto image = decoder(octets);
  if (!image) return std::nullopt;
  const Dimensions d = taille_reduite({image->largeur, image->hauteur}, cote);
  if (d.largeur == image->largeur && d.hauteur == image->hauteur) return image;
  return redimensionner(*image, d.largeur, d.hauteur);
}

}  // namespace

std::optional<Image> decoder(std::span<const std::uint8_t> octets) {
  auto decodee = medias::decoder_image_fixe(octets);
  if (!decodee) return std::nullopt;
  Image image;
  image.largeur = decodee->largeur;
  image.hauteur = decodee->hauteur;
  image.pixels = std::move(decodee->pixels);
  if (medias::reconnaitre_format(octets) == medias::FormatDImage::Jpeg) {
    // A JPEG has no alpha: its pixels are packed to three bytes in place.
    // Each pixel copied as one 4-byte word whose fourth byte the next
    // pixel overwrites; every write lands before what is still to be read.
    std::uint8_t* p = image.pixels.data();
    const std::size_t n = std::size_t{image.largeur} * image.hauteur;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint32_t mot;
      std::memcpy(&mot, p + i * 4, 4);
      std::memcpy(p + i * 3, &mot, 4);
    }
    image.pixels.resize(n * 3);
    image.canaux = 3;
  } else {
    image.canaux = 4;
  }
  return image;
}

Image redimensionner(const Image& image, std::uint32_t largeur, std::uint32_t hauteur) {
  largeur = std::max<std::uint32_t>(largeur, 1);
  hauteur = std::max<std::uint32_t>(hauteur, 1);
  return Image{largeur, hauteur, image.canaux,
               medias::redimensionner_lanczos(image.pixels, image.largeur, image.hauteur, image.canaux, largeur, hauteur)};
}

Image rogner_au_centre(const Image& image, std::uint32_t cote) {
  const std::uint32_t l = std::min(cote, image.largeur);
  const std::uint32_t h = std::min(cote, image.hauteur);
  const std::uint32_t x0 = (image.largeur - l) / 2;
  const std::uint32_t y0 = (image.hauteur - h) / 2;
  Image r;
  r.largeur = l;
  r.hauteur = h;
  r.canaux = image.canaux;
  r.pixels.resize(std::size_t{l} * h * image.canaux);
  for (std::uint32_t y = 0; y < h; ++y) {
    const std::uint8_t* s = image.pixels.data() + (std::size_t{y0 + y} * image.largeur + x0) * image.canaux;
    std::memcpy(r.pixels.data() + std::size_t{y} * l * image.canaux, s, std::size_t{l} * image.canaux);
  }
  return r;
}

std::optional<Octets> encoder_jpeg(const Image& image, int qualite) {
  std::span<const std::uint8_t> rgb = image.pixels;
  Octets trois;
  if (image.canaux == 4) {
    const std::size_t n = std::size_t{image.largeur} * image.hauteur;
    trois.resize(n * 3);
    for (std::size_t i = 0; i < n; ++i) std::memcpy(&trois[i * 3], &image.pixels[i * 4], 3);
    rgb = trois;
  }
  auto jpeg = medias::encoder_jpeg(rgb, image.largeur, image.hauteur, qualite);
  if (!jpeg) return std::nullopt;
  return std::move(*jpeg);
}

std::optional<Octets> encoder_png(const Image& image) {
  auto png = medias::encoder_png(image.pixels, image.largeur, image.hauteur, image.canaux);
  if (!png) return std::nullopt;
  return std::move(*png);
}

Dimensions taille_reduite(Dimensions d, std::uint32_t cote) {
  const std::uint32_t grand = std::max(d.largeur, d.hauteur);
  if (grand <= cote || grand == 0) return d;
  const double facteur = static_cast<double>(cote) / grand;
  return {cote_arrondi(d.largeur * facteur), cote_arrondi(d.hauteur * facteur)};
}

std::optional<Octets> reduire_en_jpeg(std::span<const std::uint8_t> octets, std::uint32_t cote,
                                      std::span<const double> qualites, std::size_t limite) {
  auto image = decoder_et_reduire(octets, cote);
  if (!image) return std::nullopt;
  static constexpr double par_defaut[] = {0.8};
  if (qualites.empty()) qualites = par_defaut;
  std::optional<Octets> dernier;
  for (const double q : qualites) {
    dernier = encoder_jpeg(*image, qualite_jpeg(q));
    if (!dernier) return std::nullopt;
    if (dernier->size() <= limite) return dernier;
  }
  return dernier;
}

std::optional<Octets> vignette_carree(std::span<const std::uint8_t> octets, std::uint32_t cote, std::size_t limite) {
  auto image = decoder(octets);
  if (!image) return std::nullopt;
  const double facteur = static_cast<double>(cote) / std::min(image->largeur, image->hauteur);
  const Image mise = redimensionner(*image, cote_arrondi(image->largeur * facteur), cote_arrondi(image->hauteur * facteur));
  const Image carre = rogner_au_centre(mise, std::max<std::uint32_t>(cote, 1));
  for (const double q : {0.8, 0.7, 0.55, 0.4, 0.3}) {
    auto jpeg = encoder_jpeg(carre, qualite_jpeg(q));
    if (!jpeg) return std::nullopt;
    if (jpeg->size() <= limite) return jpeg;
  }
  return std::nullopt;
}

std::optional<Octets> reduire_en_png(std::span<const std::uint8_t> octets, std::uint32_t cote) {
  auto image = decoder_et_reduire(octets, cote);
  if (!image) return std::nullopt;
  return encoder_png(*image);
}

std::expected<void, std::string> copier_image_en_jpeg(const std::filesystem::path& source,
                                                      const std::filesystem::path& destination) {
  auto octets = donnees::lire_octets_fichier(source);
  if (!octets) return std::unexpected(fmt::format("L'image {} ne se lit pas : {}", source.string(), octets.error().texte));
  auto image = decoder(*octets);
  if (!image) return std::unexpected(fmt::format("Le fichier {} n'est pas une image lisible.", source.string()));
  auto jpeg = encoder_jpeg(*image, 90);
  if (!jpeg) return std::unexpected(fmt::format("Le fichier {} n'est pas une image lisible.", source.string()));
  auto ecrit = donnees::ecrire_fichier_durable_avec_dossiers(destination, *jpeg);
  if (!ecrit) return std::unexpected(fmt::format("L'image ne s'enregistre pas : {}", ecrit.error().texte));
  return {};
}

}  // namespace orvath::bureau::images
