#include "bureau/coeur/image_reduite.hpp"

#include <cstdio>

#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "donnees/fichiers.hpp"

namespace orvath::bureau::images {

namespace {

using Octets = std::vector<std::uint8_t>;

// --- Headers --------------------------------------------------------------------

std::uint32_t grand_boutien(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool est_png(std::span<const std::uint8_t> o) {
  static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return o.size() >= 8 && std::memcmp(o.data(), signature, 8) == 0;
}
bool est_jpeg(std::span<const std::uint8_t> o) { return o.size() >= 3 && o[0] == 0xFF && o[1] == 0xD8 && o[2] == 0xFF; }
bool est_webp(std::span<const std::uint8_t> o) {
  return o.size() >= 12 && std::memcmp(o.data(), "RIFF", 4) == 0 && std::memcmp(o.data() + 8, "WEBP", 4) == 0;
}

// The frame header of a JPEG: the first SOFn marker's size.
std::optional<Dimensions> dimensions_jpeg(std::span<const std::uint8_t> o) {
  std::size_t i = 2;
  while (i + 4 <= o.size()) {
    if (o[i] != 0xFF) return std::nullopt;
    const std::uint8_t marqueur = o[i + 1];
    if (marqueur == 0xFF) {
      ++i;
      continue;
    }
    if (marqueur == 0xD8 || (marqueur >= 0xD0 && marqueur <= 0xD7) || marqueur == 0x01) {
      i += 2;
      continue;
    }
    const std::size_t longueur = (std::size_t{o[i + 2]} << 8) | o[i + 3];
    if (longueur < 2) return std::nullopt;
    const bool sof = marqueur >= 0xC0 && marqueur <= 0xCF && marqueur != 0xC4 && marqueur != 0xC8 && marqueur != 0xCC;
    if (sof) {
      if (i + 9 > o.size()) return std::nullopt;
      const std::uint32_t hauteur = (std::uint32_t{o[i + 5]} << 8) | o[i + 6];
      const std::uint32_t largeur = (std::uint32_t{o[i + 7]} << 8) | o[i + 8];
      return Dimensions{largeur, hauteur};
    }
    i += 2 + longueur;
  }
  return std::nullopt;
}

bool trop_grande(Dimensions d) { return std::uint64_t{d.largeur} * d.hauteur > pixels_au_plus; }

// --- JPEG -----------------------------------------------------------------------
// libjpeg reports errors by a long jump: the functions that set the jump
// point hold no object with a destructor.

struct ErreurJpeg {
  jpeg_error_mgr gestionnaire;
  std::jmp_buf saut;
};

[[noreturn]] void sortie_jpeg(j_common_ptr c) {
  auto* erreur = reinterpret_cast<ErreurJpeg*>(c->err);
  std::longjmp(erreur->saut, 1);
}
void sans_message(j_common_ptr) {}

bool entete_jpeg(jpeg_decompress_struct* c, ErreurJpeg* e, const std::uint8_t* octets, std::size_t taille) {
  if (setjmp(e->saut)) return false;
  jpeg_create_decompress(c);
  jpeg_mem_src(c, octets, static_cast<unsigned long>(taille));
  if (jpeg_read_header(c, TRUE) != JPEG_HEADER_OK) return false;
  c->out_color_space = JCS_RGB;
  return true;
}

bool lignes_jpeg(jpeg_decompress_struct* c, ErreurJpeg* e, std::uint8_t* pixels, std::size_t pas) {
  if (setjmp(e->saut)) return false;
  jpeg_start_decompress(c);
  if (c->output_components != 3) return false;
  while (c->output_scanline < c->output_height) {
    JSAMPROW ligne = pixels + std::size_t{c->output_scanline} * pas;
    jpeg_read_scanlines(c, &ligne, 1);
  }
  jpeg_finish_decompress(c);
  return true;
}

std::optional<Image> decoder_jpeg(std::span<const std::uint8_t> octets) {
  Image image;
  jpeg_decompress_struct c{};
  ErreurJpeg e{};
  c.err = jpeg_std_error(&e.gestionnaire);
  e.gestionnaire.error_exit = sortie_jpeg;
  e.gestionnaire.output_message = sans_message;
  bool reussi = entete_jpeg(&c, &e, octets.data(), octets.size());
  if (reussi && !trop_grande({c.image_width, c.image_height})) {
    image.largeur = c.image_width;
    image.hauteur = c.image_height;
    image.canaux = 3;
    image.pixels.resize(std::size_t{image.largeur} * image.hauteur * 3);
    reussi = lignes_jpeg(&c, &e, image.pixels.data(), std::size_t{image.largeur} * 3);
  } else {
    reussi = false;
  }
  jpeg_destroy_decompress(&c);
  if (!reussi) return std::nullopt;
  return image;
}

bool compresser_jpeg(jpeg_compress_struct* c, ErreurJpeg* e, const std::uint8_t* pixels, std::uint32_t largeur,
                     std::uint32_t hauteur, std::uint32_t canaux, int qualite, unsigned char** sortie,
                     unsigned long* taille, std::uint8_t* ligne_rgb) {
  if (setjmp(e->saut)) return false;
  jpeg_create_compress(c);
  jpeg_mem_dest(c, sortie, taille);
  c->image_width = largeur;
  c->image_height = hauteur;
  c->input_components = 3;
  c->in_color_space = JCS_RGB;
  jpeg_set_defaults(c);
  jpeg_set_quality(c, qualite, TRUE);
  jpeg_start_compress(c, TRUE);
  while (c->next_scanline < c->image_height) {
    const std::uint8_t* source = pixels + std::size_t{c->next_scanline} * largeur * canaux;
    JSAMPROW ligne;
    if (canaux == 3) {
      ligne = const_cast<std::uint8_t*>(source);
    } else {
      for (std::uint32_t x = 0; x < largeur; ++x) std::memcpy(ligne_rgb + x * 3, source + x * canaux, 3);
      ligne = ligne_rgb;
    }
    jpeg_write_scanlines(c, &ligne, 1);
  }
  jpeg_finish_compress(c);
  return true;
}

// --- PNG ------------------------------------------------------------------------

struct LecturePng {
  const std::uint8_t* octets;
  std::size_t taille;
  std::size_t position;
};

void lire_png(png_structp png, png_bytep destination, png_size_t n) {
  auto* l = static_cast<LecturePng*>(png_get_io_ptr(png));
  if (n > l->taille - l->position) png_error(png, "fin des données");
  std::memcpy(destination, l->octets + l->position, n);
  l->position += n;
}

void erreur_png(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void avertissement_png(png_structp, png_const_charp) {}

bool entete_png(png_structp png, png_infop info, png_uint_32* largeur, png_uint_32* hauteur) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  int profondeur = 0, type = 0;
  png_get_IHDR(png, info, largeur, hauteur, &profondeur, &type, nullptr, nullptr, nullptr);
  if (profondeur == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && profondeur < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == std::size_t{*largeur} * 4;
}

bool lignes_png(png_structp png, png_infop info, png_bytepp lignes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, lignes);
  png_read_end(png, info);
  return true;
}

std::optional<Image> decoder_png(std::span<const std::uint8_t> octets) {
  Image image;
  std::vector<png_bytep> lignes;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, erreur_png, avertissement_png);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  // A second guard beside the header check: no row wider or taller than a
  // refused image, no chunk larger than 8 MiB held in memory.
  png_set_user_limits(png, 1'000'000, 1'000'000);
  png_set_chunk_malloc_max(png, 8u << 20);
  LecturePng lecture{octets.data(), octets.size(), 0};
  png_set_read_fn(png, &lecture, lire_png);
  png_uint_32 largeur = 0, hauteur = 0;
  bool reussi = entete_png(png, info, &largeur, &hauteur) && !trop_grande({largeur, hauteur});
  if (reussi) {
    image.largeur = largeur;
    image.hauteur = hauteur;
    image.canaux = 4;
    image.pixels.resize(std::size_t{largeur} * hauteur * 4);
    lignes.resize(hauteur);
    for (png_uint_32 y = 0; y < hauteur; ++y) lignes[y] = image.pixels.data() + std::size_t{y} * largeur * 4;
    reussi = lignes_png(png, info, lignes.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!reussi) return std::nullopt;
  return image;
}

void ecrire_png(png_structp png, png_bytep donnees, png_size_t n) {
  auto* sortie = static_cast<Octets*>(png_get_io_ptr(png));
  sortie->insert(sortie->end(), donnees, donnees + n);
}
void vider_png(png_structp) {}

bool compresser_png(png_structp png, png_infop info, const Image* image, png_bytepp lignes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, image->largeur, image->hauteur, 8,
               image->canaux == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, lignes);
  png_write_end(png, info);
  return true;
}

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

std::optional<Dimensions> dimensions_annoncees(std::span<const std::uint8_t> o) {
  if (est_png(o)) {
    // The IHDR chunk comes first: length, "IHDR", width, height.
    if (o.size() < 24 || std::memcmp(o.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    return Dimensions{grand_boutien(o.data() + 16), grand_boutien(o.data() + 20)};
  }
  if (est_jpeg(o)) return dimensions_jpeg(o);
  if (est_webp(o)) {
    int largeur = 0, hauteur = 0;
    if (!WebPGetInfo(o.data(), o.size(), &largeur, &hauteur)) return std::nullopt;
    return Dimensions{static_cast<std::uint32_t>(largeur), static_cast<std::uint32_t>(hauteur)};
  }
  return std::nullopt;
}

std::optional<Image> decoder(std::span<const std::uint8_t> octets) {
  const auto d = dimensions_annoncees(octets);
  if (!d || d->largeur == 0 || d->hauteur == 0 || trop_grande(*d)) return std::nullopt;
  if (est_png(octets)) return decoder_png(octets);
  if (est_jpeg(octets)) return decoder_jpeg(octets);
  Image image;
  image.largeur = d->largeur;
  image.hauteur = d->hauteur;
  image.canaux = 4;
  image.pixels.resize(std::size_t{d->largeur} * d->hauteur * 4);
  if (!WebPDecodeRGBAInto(octets.data(), octets.size(), image.pixels.data(), image.pixels.size(),
                          static_cast<int>(d->largeur * 4))) {
    return std::nullopt;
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
  jpeg_compress_struct c{};
  ErreurJpeg e{};
  c.err = jpeg_std_error(&e.gestionnaire);
  e.gestionnaire.error_exit = sortie_jpeg;
  e.gestionnaire.output_message = sans_message;
  unsigned char* tampon = nullptr;
  unsigned long taille = 0;
  Octets ligne_rgb(std::size_t{image.largeur} * 3);
  const bool reussi = compresser_jpeg(&c, &e, image.pixels.data(), image.largeur, image.hauteur, image.canaux,
                                      std::clamp(qualite, 1, 100), &tampon, &taille, ligne_rgb.data());
  jpeg_destroy_compress(&c);
  std::optional<Octets> resultat;
  if (reussi && tampon != nullptr) resultat.emplace(tampon, tampon + taille);
  std::free(tampon);
  return resultat;
}

std::optional<Octets> encoder_png(const Image& image, int compression) {
  Octets sortie;
  std::vector<png_bytep> lignes(image.hauteur);
  for (std::uint32_t y = 0; y < image.hauteur; ++y) {
    lignes[y] = const_cast<png_bytep>(image.pixels.data() + std::size_t{y} * image.largeur * image.canaux);
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, erreur_png, avertissement_png);
  if (png == nullptr) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return std::nullopt;
  }
  png_set_write_fn(png, &sortie, ecrire_png, vider_png);
  if (compression >= 0 && compression <= 9) png_set_compression_level(png, compression);
  const bool reussi = compresser_png(png, info, &image, lignes.data());
  png_destroy_write_struct(&png, &info);
  if (!reussi) return std::nullopt;
  return sortie;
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
