#include "bureau/medias/redimensionnement.hpp"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <numbers>

namespace orvath::bureau::medias {

namespace {

double sinc(double x) {
  if (x == 0.0) return 1.0;
  x *= std::numbers::pi;
  return std::sin(x) / x;
}

double appliquer(Filtre f, double x) {
  switch (f) {
    case Filtre::Boite: return x >= -0.5 && x < 0.5 ? 1.0 : 0.0;
    case Filtre::Triangle: x = std::abs(x); return x < 1.0 ? 1.0 - x : 0.0;
  }
  return 0.0;
}

double rayon(Filtre f) {
  switch (f) {
    case Filtre::Boite: return 0.5;
    case Filtre::Triangle: return 1.0;
  }
  return 1.0;
}

// For each output position, the first source index and the normalised
// weights of the source positions it reads.
struct Noyaux {
  std::vector<std::uint32_t> debut;
  std::vector<std::uint32_t> nombre;
  std::size_t taille = 0;  // weights per output position
  std::vector<float> poids;
};

Noyaux noyaux(std::uint32_t entree, std::uint32_t sortie, Filtre f) {
  const double echelle = static_cast<double>(entree) / sortie;
  const double etirement = std::max(echelle, 1.0);
  const double support = rayon(f) * etirement;
  Noyaux n;
  n.taille = static_cast<std::size_t>(std::ceil(support)) * 2 + 1;
  n.debut.resize(sortie);
  n.nombre.resize(sortie);
  n.poids.assign(n.taille * sortie, 0.0f);
  std::vector<double> k(n.taille);
  for (std::uint32_t xx = 0; xx < sortie; ++xx) {
    const double centre = (xx + 0.5) * echelle;
    auto xmin = static_cast<std::int64_t>(centre - support + 0.5);
    auto xmax = static_cast<std::int64_t>(centre + support + 0.5);
    xmin = std::max<std::int64_t>(xmin, 0);
    xmax = std::min<std::int64_t>(xmax, entree);
    const auto compte = static_cast<std::size_t>(std::clamp<std::int64_t>(xmax - xmin, 0, static_cast<std::int64_t>(n.taille)));
    double somme = 0.0;
    for (std::size_t x = 0; x < compte; ++x) {
      k[x] = appliquer(f, (static_cast<double>(x) + static_cast<double>(xmin) - centre + 0.5) / etirement);
      somme += k[x];
    }
    for (std::size_t x = 0; x < compte; ++x)
      n.poids[xx * n.taille + x] = static_cast<float>(somme != 0.0 ? k[x] / somme : 0.0);
    n.debut[xx] = static_cast<std::uint32_t>(xmin);
    n.nombre[xx] = static_cast<std::uint32_t>(compte);
  }
  return n;
}

std::uint8_t octet(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// ---- Lanczos in fixed point ----

constexpr int bits_de_precision = 32 - 8 - 2;

double lanczos(double x) {
  if (-3.0 <= x && x < 3.0) return sinc(x) * sinc(x / 3.0);
  return 0.0;
}

// The weights of each output sample along one axis, in fixed point.
struct PoidsEntiers {
  std::vector<int> debut;
  std::vector<int> nombre;
  std::size_t largeur_noyau = 0;
  std::vector<std::int32_t> valeurs;  // sortie × largeur_noyau
};

PoidsEntiers calculer_poids(std::uint32_t entree, std::uint32_t sortie) {
  const double echelle = static_cast<double>(entree) / sortie;
  const double echelle_filtre = std::max(echelle, 1.0);
  const double support = 3.0 * echelle_filtre;
  PoidsEntiers p;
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
                       std::uint32_t largeur_sortie, std::uint32_t lignes, const PoidsEntiers& p) {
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
                     const PoidsEntiers& p) {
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

}  // namespace

std::vector<std::uint8_t> redimensionner_lanczos(std::span<const std::uint8_t> pixels, std::uint32_t largeur,
                                                 std::uint32_t hauteur, std::uint32_t canaux,
                                                 std::uint32_t nouvelle_largeur, std::uint32_t nouvelle_hauteur) {
  nouvelle_largeur = std::max<std::uint32_t>(nouvelle_largeur, 1);
  nouvelle_hauteur = std::max<std::uint32_t>(nouvelle_hauteur, 1);
  std::vector<std::uint8_t> horizontale;
  std::span<const std::uint8_t> source = pixels.first(std::size_t{largeur} * hauteur * canaux);
  if (nouvelle_largeur != largeur) {
    const PoidsEntiers p = calculer_poids(largeur, nouvelle_largeur);
    horizontale.resize(std::size_t{nouvelle_largeur} * hauteur * canaux);
    if (canaux == 4) {
      passe_horizontale<4>(source.data(), largeur, horizontale.data(), nouvelle_largeur, hauteur, p);
    } else {
      passe_horizontale<3>(source.data(), largeur, horizontale.data(), nouvelle_largeur, hauteur, p);
    }
    source = horizontale;
  }
  if (nouvelle_hauteur == hauteur) {
    if (!horizontale.empty()) return horizontale;
    return std::vector<std::uint8_t>(source.begin(), source.end());
  }
  const PoidsEntiers p = calculer_poids(hauteur, nouvelle_hauteur);
  std::vector<std::uint8_t> resultat(std::size_t{nouvelle_largeur} * nouvelle_hauteur * canaux);
  passe_verticale(source.data(), std::size_t{nouvelle_largeur} * canaux, resultat.data(), nouvelle_hauteur, p);
  return resultat;
}

ImageDecodee redimensionner(const ImageDecodee& source, std::uint32_t largeur, std::uint32_t hauteur, Filtre filtre) {
  largeur = std::max(largeur, 1u);
  hauteur = std::max(hauteur, 1u);
  const std::size_t ls = source.largeur, hs = source.hauteur;
  bool opaque = true;
  for (std::size_t i = 3; i < source.pixels.size() && opaque; i += 4) opaque = source.pixels[i] == 255;

  // Horizontal pass into floats (colours weighted by alpha unless the
  // picture is opaque), then the vertical pass back to bytes.
  const Noyaux nh = noyaux(source.largeur, largeur, filtre);
  std::vector<float> milieu(std::size_t{largeur} * hs * 4);
  for (std::size_t y = 0; y < hs; ++y) {
    const std::uint8_t* ligne = source.pixels.data() + y * ls * 4;
    float* dest = milieu.data() + y * largeur * 4;
    for (std::uint32_t x = 0; x < largeur; ++x) {
      const float* k = &nh.poids[x * nh.taille];
      const std::uint8_t* p = ligne + std::size_t{nh.debut[x]} * 4;
      float r = 0, g = 0, b = 0, a = 0;
      if (opaque) {
        for (std::uint32_t i = 0; i < nh.nombre[x]; ++i, p += 4) {
          r += k[i] * p[0], g += k[i] * p[1], b += k[i] * p[2];
        }
        a = 255.0f;
      } else {
        for (std::uint32_t i = 0; i < nh.nombre[x]; ++i, p += 4) {
          const float pa = k[i] * p[3];
          r += pa * p[0], g += pa * p[1], b += pa * p[2], a += pa;
        }
      }
      dest[x * 4] = r, dest[x * 4 + 1] = g, dest[x * 4 + 2] = b, dest[x * 4 + 3] = a;
    }
  }
  const Noyaux nv = noyaux(source.hauteur, hauteur, filtre);
  ImageDecodee sortie;
  sortie.largeur = largeur;
  sortie.hauteur = hauteur;
  sortie.delai = source.delai;
  sortie.pixels.resize(std::size_t{largeur} * hauteur * 4);
  std::vector<float> somme(std::size_t{largeur} * 4);
  for (std::uint32_t y = 0; y < hauteur; ++y) {
    std::fill(somme.begin(), somme.end(), 0.0f);
    const float* k = &nv.poids[y * nv.taille];
    for (std::uint32_t i = 0; i < nv.nombre[y]; ++i) {
      const float* ligne = milieu.data() + (std::size_t{nv.debut[y]} + i) * largeur * 4;
      const float w = k[i];
      for (std::size_t j = 0; j < somme.size(); ++j) somme[j] += w * ligne[j];
    }
    std::uint8_t* dest = sortie.pixels.data() + std::size_t{y} * largeur * 4;
    for (std::uint32_t x = 0; x < largeur; ++x) {
      const float* s = &somme[x * 4];
      if (opaque) {
        dest[x * 4] = octet(s[0]), dest[x * 4 + 1] = octet(s[1]), dest[x * 4 + 2] = octet(s[2]), dest[x * 4 + 3] = 255;
        continue;
      }
      const std::uint8_t a = octet(s[3]);
      if (s[3] <= 0.0f || a == 0) {
        std::memset(dest + x * 4, 0, 4);
        continue;
      }
      const float inverse = 1.0f / s[3];
      dest[x * 4] = octet(s[0] * inverse), dest[x * 4 + 1] = octet(s[1] * inverse),
      dest[x * 4 + 2] = octet(s[2] * inverse), dest[x * 4 + 3] = a;
    }
  }
  return sortie;
}

ImageDecodee decouper(const ImageDecodee& source, std::uint32_t x, std::uint32_t y, std::uint32_t largeur,
                      std::uint32_t hauteur) {
  ImageDecodee sortie;
  sortie.largeur = largeur;
  sortie.hauteur = hauteur;
  sortie.delai = source.delai;
  sortie.pixels.resize(std::size_t{largeur} * hauteur * 4);
  for (std::uint32_t ligne = 0; ligne < hauteur; ++ligne)
    std::memcpy(sortie.pixels.data() + std::size_t{ligne} * largeur * 4,
                source.pixels.data() + ((std::size_t{y} + ligne) * source.largeur + x) * 4, std::size_t{largeur} * 4);
  return sortie;
}

namespace {

struct ErreurJpegEcrite {
  jpeg_error_mgr mgr;
  std::jmp_buf saut;
};

[[noreturn]] void sortie_jpeg_ecrite(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErreurJpegEcrite*>(cinfo->err)->saut, 1);
}

// False after a long jump out of libjpeg; the objects it fills live in the
// caller.
bool ecrire_jpeg_protege(jpeg_compress_struct* cinfo, ErreurJpegEcrite* erreur, const std::uint8_t* rgb,
                         std::uint32_t largeur, std::uint32_t hauteur, int qualite, unsigned char** sortie,
                         unsigned long* taille) {
  if (setjmp(erreur->saut)) return false;
  jpeg_create_compress(cinfo);
  jpeg_mem_dest(cinfo, sortie, taille);
  cinfo->image_width = largeur;
  cinfo->image_height = hauteur;
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, std::clamp(qualite, 1, 100), TRUE);
  jpeg_start_compress(cinfo, TRUE);
  while (cinfo->next_scanline < cinfo->image_height) {
    auto ligne = const_cast<JSAMPROW>(rgb + std::size_t{cinfo->next_scanline} * largeur * 3);
    jpeg_write_scanlines(cinfo, &ligne, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> encoder_jpeg(std::span<const std::uint8_t> rgb,
                                                                   std::uint32_t largeur, std::uint32_t hauteur,
                                                                   int qualite) {
  if (largeur == 0 || hauteur == 0 || largeur > 65500 || hauteur > 65500 ||
      rgb.size() < std::size_t{largeur} * hauteur * 3)
    return std::unexpected(std::string("l'image JPEG n'a pas une taille possible"));
  jpeg_compress_struct cinfo{};
  ErreurJpegEcrite erreur{};
  cinfo.err = jpeg_std_error(&erreur.mgr);
  erreur.mgr.error_exit = sortie_jpeg_ecrite;
  unsigned char* tampon = nullptr;
  unsigned long taille = 0;
  const bool ecrit = ecrire_jpeg_protege(&cinfo, &erreur, rgb.data(), largeur, hauteur, qualite, &tampon, &taille);
  std::string message;
  if (!ecrit) {
    char texte[JMSG_LENGTH_MAX] = {};
    (*cinfo.err->format_message)(reinterpret_cast<j_common_ptr>(&cinfo), texte);
    message = texte;
  }
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> octets;
  if (ecrit && tampon != nullptr) octets.assign(tampon, tampon + taille);
  std::free(tampon);
  if (!ecrit) return std::unexpected("l'image JPEG ne s'écrit pas (" + message + ")");
  return octets;
}

std::expected<std::vector<std::uint8_t>, std::string> encoder_png(const ImageDecodee& image) {
  return encoder_png(image.pixels, image.largeur, image.hauteur, 4);
}

std::expected<std::vector<std::uint8_t>, std::string> encoder_png(std::span<const std::uint8_t> pixels,
                                                                  std::uint32_t largeur, std::uint32_t hauteur,
                                                                  std::uint32_t canaux, bool rapide) {
  if (largeur == 0 || hauteur == 0 || (canaux != 3 && canaux != 4) ||
      pixels.size() < std::size_t{largeur} * hauteur * canaux)
    return std::unexpected(std::string("l'image PNG n'a pas une taille possible"));
  png_image entete{};
  entete.version = PNG_IMAGE_VERSION;
  entete.width = largeur;
  entete.height = hauteur;
  entete.format = canaux == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  if (rapide) entete.flags |= PNG_IMAGE_FLAG_FAST;
  png_alloc_size_t taille = 0;
  if (!png_image_write_to_memory(&entete, nullptr, &taille, 0, pixels.data(), 0, nullptr))
    return std::unexpected(std::string("l'image PNG ne s'écrit pas (") + entete.message + ")");
  std::vector<std::uint8_t> octets(taille);
  if (!png_image_write_to_memory(&entete, octets.data(), &taille, 0, pixels.data(), 0, nullptr))
    return std::unexpected(std::string("l'image PNG ne s'écrit pas (") + entete.message + ")");
  octets.resize(taille);
  return octets;
}

}  // namespace orvath::bureau::medias
