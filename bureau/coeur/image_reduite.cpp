#include "bureau/coeur/image_reduite.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "bureau/medias/decodage.hpp"
#include "bureau/medias/redimensionnement.hpp"
#include "donnees/fichiers.hpp"

namespace orvath::bureau::images {

namespace {

using Octets = std::vector<std::uint8_t>;

// --- Resampling -----------------------------------------------------------------

constexpr int bits_de_precision = 32 - 8 - 2;

double sinc(double x) {
  if (x == 0.0) return 1.0;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}

double lanczos(double x) {
  if (-3.0 <= x && x < 3.0) return sinc(x) * sinc(x / 3.0);
  return 0.0;
}

// The weights of each output sample along one axis, in fixed point.
struct Poids {
  std::vector<int> debut;
  std::vector<int> nombre;
  std::size_t largeur_noyau = 0;
  std::vector<std::int32_t> valeurs;  // sortie × largeur_noyau
};

Poids calculer_poids(std::uint32_t entree, std::uint32_t sortie) {
  const double echelle = static_cast<double>(entree) / sortie;
  const double echelle_filtre = std::max(echelle, 1.0);
  const double support = 3.0 * echelle_filtre;
  Poids p;
  p.largeur_noyau = static_cast<std::size_t>(std::ceil(support)) * 2 + 1;
  p.debut.resize(sortie);
  p.nombre.resize(sortie);
  p.valeurs.assign(std::size_t{sortie} * p.largeur_noyau, 0);
  std::vector<double> k(p.largeur_noyau);
  const double ss = 1.0 / echelle_filtre;
  for (std::uint32_t xx = 0; xx < sortie; ++xx) {
    const double centre = (xx + 0.5) * echelle;
    int xmin = static_cast<int>(centre - support + 0.5);
    if (xmin < 0) xmin = 0;
    int xmax = static_cast<int>(centre + support + 0.5);
    if (xmax > static_cast<int>(entree)) xmax = static_cast<int>(entree);
    xmax -= xmin;
    double somme = 0.0;
    for (int x = 0; x < xmax; ++x) {
      k[x] = lanczos((x + xmin - centre + 0.5) * ss);
      somme += k[x];
    }
    std::int32_t* v = p.valeurs.data() + std::size_t{xx} * p.largeur_noyau;
    for (int x = 0; x < xmax; ++x) {
      const double w = somme != 0.0 ? k[x] / somme : k[x];
      v[x] = static_cast<std::int32_t>(w < 0 ? -0.5 + w * (1 << bits_de_precision) : 0.5 + w * (1 << bits_de_precision));
    }
    p.debut[xx] = xmin;
    p.nombre[xx] = xmax;
  }
  return p;
}

inline std::uint8_t borner(std::int32_t somme) {
  const std::int32_t v = somme >> bits_de_precision;
  return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// One accumulator a channel, kept in registers: the sums of one output
// pixel over its taps.
template <std::uint32_t C>
void passe_horizontale(const std::uint8_t* entree, std::uint32_t largeur_entree, std::uint8_t* sortie,
                       std::uint32_t largeur_sortie, std::uint32_t lignes, const Poids& p) {
  constexpr std::int32_t demi = 1 << (bits_de_precision - 1);
  const std::int32_t* const poids = p.valeurs.data();
  const int* const debut = p.debut.data();
  const int* const nombre = p.nombre.data();
  const std::size_t noyau = p.largeur_noyau;
  for (std::uint32_t y = 0; y < lignes; ++y) {
    const std::uint8_t* __restrict ligne = entree + std::size_t{y} * largeur_entree * C;
    std::uint8_t* __restrict dest = sortie + std::size_t{y} * largeur_sortie * C;
    for (std::uint32_t x = 0; x < largeur_sortie; ++x) {
      const std::int32_t* __restrict k = poids + std::size_t{x} * noyau;
      const std::uint8_t* __restrict s = ligne + std::size_t(debut[x]) * C;
      const int n = nombre[x];
      std::int32_t s0 = demi, s1 = demi, s2 = demi, s3 = demi;
      for (int i = 0; i < n; ++i, s += C) {
        const std::int32_t w = k[i];
        s0 += s[0] * w;
        s1 += s[1] * w;
        s2 += s[2] * w;
        if constexpr (C == 4) s3 += s[3] * w;
      }
      dest[0] = borner(s0);
      dest[1] = borner(s1);
      dest[2] = borner(s2);
      if constexpr (C == 4) dest[3] = borner(s3);
      dest += C;
    }
  }
}

// Row by row: each output row sums whole input rows, which keeps the
// memory reads in order (integer sums: the order changes nothing).
void passe_verticale(const std::uint8_t* entree, std::size_t pas, std::uint8_t* sortie, std::uint32_t hauteur_sortie,
                     const Poids& p) {
  std::vector<std::int32_t> sommes(pas);
  std::int32_t* __restrict somme = sommes.data();
  for (std::uint32_t y = 0; y < hauteur_sortie; ++y) {
    const std::int32_t* k = p.valeurs.data() + std::size_t{y} * p.largeur_noyau;
    std::fill(sommes.begin(), sommes.end(), 1 << (bits_de_precision - 1));
    for (int i = 0; i < p.nombre[y]; ++i) {
      const std::uint8_t* __restrict ligne = entree + std::size_t(p.debut[y] + i) * pas;
      const std::int32_t w = k[i];
      // Eight samples at a time in vector registers, then the rest.
      using Octets8 = std::uint8_t __attribute__((vector_size(8)));
      using Entiers8 = std::int32_t __attribute__((vector_size(32)));
      std::size_t j = 0;
      for (; j + 8 <= pas; j += 8) {
        Octets8 octets;
        Entiers8 acc;
        std::memcpy(&octets, ligne + j, sizeof octets);
        std::memcpy(&acc, somme + j, sizeof acc);
        acc += __builtin_convertvector(octets, Entiers8) * w;
        std::memcpy(somme + j, &acc, sizeof acc);
      }
      for (; j < pas; ++j) somme[j] += ligne[j] * w;
    }
    std::uint8_t* __restrict dest = sortie + std::size_t{y} * pas;
    for (std::size_t j = 0; j < pas; ++j) dest[j] = borner(somme[j]);
  }
}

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
  const std::uint32_t c = image.canaux;
  Image horizontale;
  const Image* source = &image;
  if (largeur != image.largeur) {
    const Poids p = calculer_poids(image.largeur, largeur);
    horizontale.largeur = largeur;
    horizontale.hauteur = image.hauteur;
    horizontale.canaux = c;
    horizontale.pixels.resize(std::size_t{largeur} * image.hauteur * c);
    if (c == 4) {
      passe_horizontale<4>(image.pixels.data(), image.largeur, horizontale.pixels.data(), largeur, image.hauteur, p);
    } else {
      passe_horizontale<3>(image.pixels.data(), image.largeur, horizontale.pixels.data(), largeur, image.hauteur, p);
    }
    source = &horizontale;
  }
  if (hauteur == source->hauteur) return source == &image ? image : horizontale;
  const Poids p = calculer_poids(source->hauteur, hauteur);
  Image resultat;
  resultat.largeur = source->largeur;
  resultat.hauteur = hauteur;
  resultat.canaux = c;
  resultat.pixels.resize(std::size_t{source->largeur} * hauteur * c);
  passe_verticale(source->pixels.data(), std::size_t{source->largeur} * c, resultat.pixels.data(), hauteur, p);
  return resultat;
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
