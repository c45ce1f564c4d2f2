#include "bureau/medias/decodage.hpp"

// clang-format off
#include <cstdio>   // jpeglib.h wants FILE first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <gif_lib.h>
#include <libexif/exif-data.h>
#include <libheif/heif.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <mutex>

namespace orvath::bureau::medias {

namespace {

using Octets = std::span<const std::uint8_t>;
using Resultat = std::expected<ImageDecodee, ErreurImage>;

bool commence_par(Octets o, std::string_view s, std::size_t decalage = 0) {
  return o.size() >= decalage + s.size() && std::memcmp(o.data() + decalage, s.data(), s.size()) == 0;
}

// The size rules shared by every format: a zero side is damage, a side
// over 12,000, more than 50,000,000 pixels or more than 512 MiB of pixels
// is too large.
std::expected<void, ErreurImage> verifier_taille(std::uint64_t largeur, std::uint64_t hauteur) {
  if (largeur == 0 || hauteur == 0) return std::unexpected(ErreurImage::Abimee);
  if (largeur > cote_max || hauteur > cote_max) return std::unexpected(ErreurImage::TropGrande);
  if (largeur * hauteur > pixels_max) return std::unexpected(ErreurImage::TropGrande);
  if (largeur * hauteur * 4 > memoire_max_d_une_image) return std::unexpected(ErreurImage::TropGrande);
  return {};
}

ImageDecodee nouvelle_image(std::uint32_t largeur, std::uint32_t hauteur) {
  ImageDecodee image;
  image.largeur = largeur;
  image.hauteur = hauteur;
  image.pixels.assign(std::size_t{largeur} * hauteur * 4, 0);
  return image;
}

// EXIF's orientation in a block that begins with "Exif\0\0" (or a bare
// TIFF header, which gets that line in front); 1 when there is none.
int orientation_exif(Octets bloc) {
  if (bloc.empty()) return 1;
  std::vector<std::uint8_t> copie;
  if (!commence_par(bloc, std::string_view("Exif\0\0", 6))) {
    copie.assign({'E', 'x', 'i', 'f', 0, 0});
    copie.insert(copie.end(), bloc.begin(), bloc.end());
    bloc = copie;
  }
  ExifData* donnees = exif_data_new_from_data(bloc.data(), static_cast<unsigned>(bloc.size()));
  if (donnees == nullptr) return 1;
  int orientation = 1;
  if (ExifEntry* entree = exif_data_get_entry(donnees, EXIF_TAG_ORIENTATION);
      entree != nullptr && entree->format == EXIF_FORMAT_SHORT && entree->components >= 1 && entree->size >= 2) {
    orientation = exif_get_short(entree->data, exif_data_get_byte_order(donnees));
  }
  exif_data_unref(donnees);
  return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// ---- PNG ----

struct LecturePng {
  Octets octets;
  std::size_t position = 0;
  bool fin_atteinte = false;
};

[[noreturn]] void erreur_png(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void avertissement_png(png_structp, png_const_charp) {}

void lire_png(png_structp png, png_bytep sortie, png_size_t longueur) {
  auto* lecture = static_cast<LecturePng*>(png_get_io_ptr(png));
  if (lecture->octets.size() - lecture->position < longueur) {
    lecture->fin_atteinte = true;
    png_error(png, "fin des données");
  }
  std::memcpy(sortie, lecture->octets.data() + lecture->position, longueur);
  lecture->position += longueur;
}

// What a decoder with long jumps fills: kept outside the function that
// sets the jump, so that no object of that function changes between the
// jump's setting and its landing.
struct TravailDeDecodage {
  ImageDecodee image;
  std::vector<std::uint8_t*> lignes;
  std::optional<ErreurImage> refus;
  int orientation = 1;
};

// False after a long jump out of libpng.
bool lire_png_protege(png_structp png, png_infop info, LecturePng* lecture, TravailDeDecodage* t) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, lecture, lire_png);
  png_read_info(png, info);
  const png_uint_32 largeur = png_get_image_width(png, info);
  const png_uint_32 hauteur = png_get_image_height(png, info);
  if (auto taille = verifier_taille(largeur, hauteur); !taille) {
    t->refus = taille.error();
    return true;
  }
  png_uint_32 longueur_exif = 0;
  png_bytep exif = nullptr;
  if (png_get_eXIf_1(png, info, &longueur_exif, &exif) != 0 && exif != nullptr) {
    t->orientation = orientation_exif(Octets(exif, longueur_exif));
  }
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  (void)png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t{largeur} * 4) {
    t->refus = ErreurImage::Format;
    return true;
  }
  t->image = nouvelle_image(largeur, hauteur);
  t->lignes.resize(hauteur);
  for (png_uint_32 y = 0; y < hauteur; ++y) t->lignes[y] = t->image.pixels.data() + std::size_t{y} * largeur * 4;
  png_read_image(png, t->lignes.data());
  return true;
}

Resultat decoder_png(Octets octets) {
  LecturePng lecture{octets};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, erreur_png, avertissement_png);
  if (png == nullptr) return std::unexpected(ErreurImage::Abimee);
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::unexpected(ErreurImage::Abimee);
  }
  TravailDeDecodage t;
  const bool lu = lire_png_protege(png, info, &lecture, &t);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!lu) return std::unexpected(lecture.fin_atteinte ? ErreurImage::Abimee : ErreurImage::Format);
  if (t.refus) return std::unexpected(*t.refus);
  orienter(t.image, t.orientation);
  return std::move(t.image);
}

// ---- JPEG ----

struct ErreurJpeg {
  jpeg_error_mgr mgr;
  std::jmp_buf saut;
  bool fin_atteinte = false;
};

[[noreturn]] void sortie_jpeg(j_common_ptr cinfo) {
  auto* erreur = reinterpret_cast<ErreurJpeg*>(cinfo->err);
  std::longjmp(erreur->saut, 1);
}

void message_jpeg(j_common_ptr cinfo, int niveau) {
  auto* erreur = reinterpret_cast<ErreurJpeg*>(cinfo->err);
  // A file cut short: the library would pad it with grey; it is damage.
  if (niveau < 0 && erreur->mgr.msg_code == JWRN_JPEG_EOF) {
    erreur->fin_atteinte = true;
    std::longjmp(erreur->saut, 1);
  }
}

// False after a long jump out of libjpeg.
bool lire_jpeg_protege(jpeg_decompress_struct* cinfo, ErreurJpeg* erreur, Octets* octets, TravailDeDecodage* t) {
  if (setjmp(erreur->saut)) return false;
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = static_cast<long>(memoire_max_d_une_image);
  jpeg_mem_src(cinfo, octets->data(), static_cast<unsigned long>(octets->size()));
  jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(cinfo, TRUE);
  if (auto taille = verifier_taille(cinfo->image_width, cinfo->image_height); !taille) {
    t->refus = taille.error();
    return true;
  }
  for (jpeg_saved_marker_ptr m = cinfo->marker_list; m != nullptr; m = m->next) {
    const Octets bloc(m->data, m->data_length);
    if (m->marker == JPEG_APP0 + 1 && commence_par(bloc, std::string_view("Exif\0\0", 6))) {
      t->orientation = orientation_exif(bloc);
      break;
    }
  }
  const bool quadri = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = quadri ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(cinfo);
  t->image = nouvelle_image(cinfo->output_width, cinfo->output_height);
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW ligne = t->image.pixels.data() + std::size_t{cinfo->output_scanline} * cinfo->output_width * 4;
    jpeg_read_scanlines(cinfo, &ligne, 1);
  }
  if (quadri) {
    // Adobe writes CMYK inverted: each channel times the inverted black.
    const bool inverse = cinfo->saw_Adobe_marker;
    auto& p = t->image.pixels;
    for (std::size_t i = 0; i < p.size(); i += 4) {
      std::uint32_t c = p[i], m = p[i + 1], j = p[i + 2], k = p[i + 3];
      if (!inverse) c = 255 - c, m = 255 - m, j = 255 - j, k = 255 - k;
      p[i] = static_cast<std::uint8_t>((c * k + 127) / 255);
      p[i + 1] = static_cast<std::uint8_t>((m * k + 127) / 255);
      p[i + 2] = static_cast<std::uint8_t>((j * k + 127) / 255);
      p[i + 3] = 255;
    }
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

Resultat decoder_jpeg(Octets octets) {
  jpeg_decompress_struct cinfo{};
  ErreurJpeg erreur{};
  cinfo.err = jpeg_std_error(&erreur.mgr);
  erreur.mgr.error_exit = sortie_jpeg;
  erreur.mgr.emit_message = message_jpeg;
  TravailDeDecodage t;
  const bool lu = lire_jpeg_protege(&cinfo, &erreur, &octets, &t);
  jpeg_destroy_decompress(&cinfo);
  if (!lu) {
    if (erreur.fin_atteinte) return std::unexpected(ErreurImage::Abimee);
    const int code = erreur.mgr.msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_WIDTH_OVERFLOW || code == JERR_IMAGE_TOO_BIG)
      return std::unexpected(ErreurImage::TropGrande);
    return std::unexpected(ErreurImage::Format);
  }
  if (t.refus) return std::unexpected(*t.refus);
  orienter(t.image, t.orientation);
  return std::move(t.image);
}

// ---- GIF ----

struct LectureGif {
  Octets octets;
  std::size_t position = 0;
  bool fin_atteinte = false;
};

int lire_gif(GifFileType* gif, GifByteType* sortie, int longueur) {
  auto* lecture = static_cast<LectureGif*>(gif->UserData);
  const std::size_t reste = lecture->octets.size() - lecture->position;
  std::size_t n = static_cast<std::size_t>(longueur);
  if (n > reste) {
    n = reste;
    lecture->fin_atteinte = true;
  }
  std::memcpy(sortie, lecture->octets.data() + lecture->position, n);
  lecture->position += n;
  return static_cast<int>(n);
}

struct FermerGif {
  void operator()(GifFileType* gif) const {
    int erreur = 0;
    DGifCloseFile(gif, &erreur);
  }
};

// The frame rules of animations: whether one more frame of this size may be
// kept.
bool cadre_admis(std::size_t gardes, std::uint64_t octets_gardes, std::uint64_t octets_du_cadre) {
  return gardes < cadres_max && octets_gardes + octets_du_cadre <= octets_max_des_cadres;
}

std::expected<std::vector<ImageDecodee>, ErreurImage> decoder_gif(Octets octets, std::size_t cadres_voulus) {
  LectureGif lecture{octets};
  int erreur = 0;
  std::unique_ptr<GifFileType, FermerGif> gif(DGifOpen(&lecture, lire_gif, &erreur));
  if (!gif) {
    if (lecture.fin_atteinte || erreur == D_GIF_ERR_READ_FAILED) return std::unexpected(ErreurImage::Abimee);
    if (erreur == D_GIF_ERR_NOT_ENOUGH_MEM) return std::unexpected(ErreurImage::TropGrande);
    return std::unexpected(ErreurImage::Format);
  }
  const std::uint64_t largeur = static_cast<std::uint32_t>(std::max(gif->SWidth, 0));
  const std::uint64_t hauteur = static_cast<std::uint32_t>(std::max(gif->SHeight, 0));
  if (largeur > cote_max || hauteur > cote_max) return std::unexpected(ErreurImage::TropGrande);
  if (largeur == 0 || hauteur == 0) return std::unexpected(ErreurImage::Abimee);
  if (largeur * hauteur > pixels_max) return std::unexpected(ErreurImage::TropGrande);

  std::vector<ImageDecodee> cadres;
  std::uint64_t octets_gardes = 0;
  const std::uint64_t octets_du_cadre = largeur * hauteur * 4;
  ImageDecodee toile = nouvelle_image(static_cast<std::uint32_t>(largeur), static_cast<std::uint32_t>(hauteur));
  GraphicsControlBlock controle{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  std::vector<GifPixelType> ligne;
  // Why the walk stopped early: none while it runs, or a failure kind.
  std::optional<ErreurImage> echec;
  for (bool fini = false; !fini && cadres.size() < cadres_voulus;) {
    GifRecordType type{};
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
      echec = ErreurImage::Abimee;
      break;
    }
    switch (type) {
      case EXTENSION_RECORD_TYPE: {
        int code = 0;
        GifByteType* bloc = nullptr;
        if (DGifGetExtension(gif.get(), &code, &bloc) == GIF_ERROR) {
          echec = ErreurImage::Abimee;
          fini = true;
          break;
        }
        if (code == GRAPHICS_EXT_FUNC_CODE && bloc != nullptr) {
          if (DGifExtensionToGCB(bloc[0], bloc + 1, &controle) == GIF_ERROR) controle = {};
        }
        while (bloc != nullptr) {
          if (DGifGetExtensionNext(gif.get(), &bloc) == GIF_ERROR) {
            echec = ErreurImage::Abimee;
            fini = true;
            break;
          }
        }
        break;
      }
      case IMAGE_DESC_RECORD_TYPE: {
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
          echec = ErreurImage::Abimee;
          fini = true;
          break;
        }
        const GifImageDesc& d = gif->Image;
        const std::uint64_t l = static_cast<std::uint32_t>(std::max(d.Width, 0));
        const std::uint64_t h = static_cast<std::uint32_t>(std::max(d.Height, 0));
        if (l == 0 || h == 0) return std::unexpected(ErreurImage::Abimee);
        if (l > cote_max || h > cote_max || l * h > pixels_max) return std::unexpected(ErreurImage::TropGrande);
        if (!cadre_admis(cadres.size(), octets_gardes, octets_du_cadre)) {
          fini = true;
          break;
        }
        const ColorMapObject* palette = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
        // Read the whole sub-picture first: a frame cut short is not kept.
        std::vector<GifPixelType> indices(l * h);
        bool lu = true;
        if (d.Interlace) {
          static constexpr int departs[] = {0, 4, 2, 1};
          static constexpr int pas[] = {8, 8, 4, 2};
          for (int passe = 0; passe < 4 && lu; ++passe)
            for (std::uint64_t y = static_cast<std::uint64_t>(departs[passe]); y < h && lu; y += pas[passe])
              lu = DGifGetLine(gif.get(), indices.data() + y * l, static_cast<int>(l)) != GIF_ERROR;
        } else {
          for (std::uint64_t y = 0; y < h && lu; ++y)
            lu = DGifGetLine(gif.get(), indices.data() + y * l, static_cast<int>(l)) != GIF_ERROR;
        }
        if (!lu) {
          echec = ErreurImage::Abimee;
          fini = true;
          break;
        }
        const ImageDecodee avant = controle.DisposalMode == DISPOSE_PREVIOUS ? toile : ImageDecodee{};
        for (std::uint64_t y = 0; y < h; ++y) {
          const std::int64_t ty = d.Top + static_cast<std::int64_t>(y);
          if (ty < 0 || ty >= static_cast<std::int64_t>(hauteur)) continue;
          for (std::uint64_t x = 0; x < l; ++x) {
            const std::int64_t tx = d.Left + static_cast<std::int64_t>(x);
            if (tx < 0 || tx >= static_cast<std::int64_t>(largeur)) continue;
            const int indice = indices[y * l + x];
            if (indice == controle.TransparentColor) continue;
            std::uint8_t* p = &toile.pixels[(static_cast<std::size_t>(ty) * largeur + static_cast<std::size_t>(tx)) * 4];
            if (palette != nullptr && indice < palette->ColorCount) {
              const GifColorType c = palette->Colors[indice];
              p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
            } else {
              p[0] = p[1] = p[2] = 0, p[3] = 255;
            }
          }
        }
        ImageDecodee cadre = toile;
        cadre.delai = Delai{static_cast<std::uint32_t>(std::max(controle.DelayTime, 0)) * 10, 1};
        octets_gardes += octets_du_cadre;
        cadres.push_back(std::move(cadre));
        if (controle.DisposalMode == DISPOSE_BACKGROUND) {
          for (std::uint64_t y = 0; y < h; ++y) {
            const std::int64_t ty = d.Top + static_cast<std::int64_t>(y);
            if (ty < 0 || ty >= static_cast<std::int64_t>(hauteur)) continue;
            for (std::uint64_t x = 0; x < l; ++x) {
              const std::int64_t tx = d.Left + static_cast<std::int64_t>(x);
              if (tx < 0 || tx >= static_cast<std::int64_t>(largeur)) continue;
              std::memset(&toile.pixels[(static_cast<std::size_t>(ty) * largeur + static_cast<std::size_t>(tx)) * 4], 0, 4);
            }
          }
        } else if (controle.DisposalMode == DISPOSE_PREVIOUS) {
          toile = avant;
        }
        controle = {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        break;
      }
      case TERMINATE_RECORD_TYPE:
        fini = true;
        break;
      default:
        break;
    }
  }
  if (cadres.empty()) return std::unexpected(echec.value_or(ErreurImage::Abimee));
  return cadres;
}

// ---- WebP ----

ErreurImage erreur_webp(VP8StatusCode statut) {
  switch (statut) {
    case VP8_STATUS_NOT_ENOUGH_DATA: return ErreurImage::Abimee;
    case VP8_STATUS_OUT_OF_MEMORY: return ErreurImage::TropGrande;
    case VP8_STATUS_BITSTREAM_ERROR:
    case VP8_STATUS_UNSUPPORTED_FEATURE: return ErreurImage::Format;
    default: return ErreurImage::Abimee;
  }
}

int orientation_webp(Octets octets) {
  const WebPData donnees{octets.data(), octets.size()};
  WebPDemuxer* demux = WebPDemux(&donnees);
  if (demux == nullptr) return 1;
  int orientation = 1;
  WebPChunkIterator morceau{};
  if ((WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG) != 0 && WebPDemuxGetChunk(demux, "EXIF", 1, &morceau)) {
    orientation = orientation_exif(Octets(morceau.chunk.bytes, morceau.chunk.size));
    WebPDemuxReleaseChunkIterator(&morceau);
  }
  WebPDemuxDelete(demux);
  return orientation;
}

std::expected<std::vector<ImageDecodee>, ErreurImage> decoder_webp(Octets octets, std::size_t cadres_voulus) {
  WebPBitstreamFeatures traits{};
  if (const VP8StatusCode statut = WebPGetFeatures(octets.data(), octets.size(), &traits); statut != VP8_STATUS_OK)
    return std::unexpected(erreur_webp(statut));
  if (traits.width > static_cast<int>(cote_max) || traits.height > static_cast<int>(cote_max))
    return std::unexpected(ErreurImage::TropGrande);
  if (auto taille = verifier_taille(static_cast<std::uint32_t>(traits.width), static_cast<std::uint32_t>(traits.height));
      !taille)
    return std::unexpected(taille.error());
  const auto largeur = static_cast<std::uint32_t>(traits.width);
  const auto hauteur = static_cast<std::uint32_t>(traits.height);

  if (!traits.has_animation) {
    ImageDecodee image = nouvelle_image(largeur, hauteur);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return std::unexpected(ErreurImage::Abimee);
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.pixels.data();
    config.output.u.RGBA.stride = static_cast<int>(largeur * 4);
    config.output.u.RGBA.size = image.pixels.size();
    const VP8StatusCode statut = WebPDecode(octets.data(), octets.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (statut != VP8_STATUS_OK) return std::unexpected(erreur_webp(statut));
    orienter(image, orientation_webp(octets));
    std::vector<ImageDecodee> un;
    un.push_back(std::move(image));
    return un;
  }

  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return std::unexpected(ErreurImage::Abimee);
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  const WebPData donnees{octets.data(), octets.size()};
  std::unique_ptr<WebPAnimDecoder, decltype(&WebPAnimDecoderDelete)> decodeur(WebPAnimDecoderNew(&donnees, &options),
                                                                              &WebPAnimDecoderDelete);
  if (!decodeur) return std::unexpected(ErreurImage::Format);
  WebPAnimInfo infos{};
  if (!WebPAnimDecoderGetInfo(decodeur.get(), &infos)) return std::unexpected(ErreurImage::Abimee);
  if (infos.canvas_width != largeur || infos.canvas_height != hauteur) return std::unexpected(ErreurImage::Abimee);
  std::vector<ImageDecodee> cadres;
  std::uint64_t octets_gardes = 0;
  const std::uint64_t octets_du_cadre = std::uint64_t{largeur} * hauteur * 4;
  int temps_precedent = 0;
  while (cadres.size() < cadres_voulus && WebPAnimDecoderHasMoreFrames(decodeur.get())) {
    if (!cadre_admis(cadres.size(), octets_gardes, octets_du_cadre)) break;
    std::uint8_t* toile = nullptr;
    int temps = 0;
    if (!WebPAnimDecoderGetNext(decodeur.get(), &toile, &temps)) break;
    ImageDecodee cadre;
    cadre.largeur = largeur;
    cadre.hauteur = hauteur;
    cadre.pixels.assign(toile, toile + octets_du_cadre);
    cadre.delai = Delai{static_cast<std::uint32_t>(std::max(temps - temps_precedent, 0)), 1};
    temps_precedent = temps;
    octets_gardes += octets_du_cadre;
    cadres.push_back(std::move(cadre));
  }
  if (cadres.empty()) return std::unexpected(ErreurImage::Abimee);
  return cadres;
}

// ---- TIFF ----

struct LectureTiff {
  Octets octets;
  std::uint64_t position = 0;
  bool fin_atteinte = false;
};

tmsize_t lire_tiff(thandle_t h, void* sortie, tmsize_t n) {
  auto* l = static_cast<LectureTiff*>(h);
  if (n <= 0) return 0;
  const std::uint64_t reste = l->position < l->octets.size() ? l->octets.size() - l->position : 0;
  std::uint64_t voulu = static_cast<std::uint64_t>(n);
  if (voulu > reste) {
    voulu = reste;
    l->fin_atteinte = true;
  }
  std::memcpy(sortie, l->octets.data() + l->position, voulu);
  l->position += voulu;
  return static_cast<tmsize_t>(voulu);
}
tmsize_t ecrire_tiff(thandle_t, void*, tmsize_t) { return 0; }
toff_t chercher_tiff(thandle_t h, toff_t decalage, int depuis) {
  auto* l = static_cast<LectureTiff*>(h);
  std::uint64_t base = 0;
  if (depuis == SEEK_CUR) base = l->position;
  else if (depuis == SEEK_END) base = l->octets.size();
  if (decalage > UINT64_MAX - base) return static_cast<toff_t>(-1);
  l->position = base + decalage;
  return l->position;
}
int fermer_tiff(thandle_t) { return 0; }
toff_t taille_tiff(thandle_t h) { return static_cast<LectureTiff*>(h)->octets.size(); }
int projeter_tiff(thandle_t, void**, toff_t*) { return 0; }
void liberer_tiff(thandle_t, void*, toff_t) {}

Resultat decoder_tiff(Octets octets) {
  static std::once_flag silence;
  // The library writes its errors and warnings to the standard error
  // stream by default; here they only become an `ErreurImage`.
  std::call_once(silence, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
  LectureTiff lecture{octets};
  std::unique_ptr<TIFF, decltype(&TIFFClose)> tif(
      TIFFClientOpen("image", "rm", &lecture, lire_tiff, ecrire_tiff, chercher_tiff, fermer_tiff, taille_tiff,
                     projeter_tiff, liberer_tiff),
      &TIFFClose);
  if (!tif) return std::unexpected(lecture.fin_atteinte ? ErreurImage::Abimee : ErreurImage::Format);
  std::uint32_t largeur = 0, hauteur = 0;
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &largeur);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &hauteur);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
  if (auto taille = verifier_taille(largeur, hauteur); !taille) return std::unexpected(taille.error());
  char message[1024] = {};
  if (!TIFFRGBAImageOK(tif.get(), message)) return std::unexpected(ErreurImage::Format);
  TIFFRGBAImage lecteur{};
  if (!TIFFRGBAImageBegin(&lecteur, tif.get(), 0, message))
    return std::unexpected(lecture.fin_atteinte ? ErreurImage::Abimee : ErreurImage::Format);
  // Rows as stored: the orientation is applied below, as for the other
  // formats, so that the turning ones (5 to 8) are turned too.
  lecteur.orientation = ORIENTATION_TOPLEFT;
  lecteur.req_orientation = ORIENTATION_TOPLEFT;
  ImageDecodee image = nouvelle_image(largeur, hauteur);
  const int lu = TIFFRGBAImageGet(&lecteur, reinterpret_cast<std::uint32_t*>(image.pixels.data()), largeur, hauteur);
  TIFFRGBAImageEnd(&lecteur);
  if (!lu) return std::unexpected(lecture.fin_atteinte ? ErreurImage::Abimee : ErreurImage::Format);
  // The raster holds 32-bit words of red in the low byte: on this
  // little-endian machine, red, green, blue, alpha in memory.
  orienter(image, orientation);
  return image;
}

// ---- HEIF ----

ErreurImage erreur_heif(const heif_error& e) {
  switch (e.code) {
    case heif_error_Memory_allocation_error: return ErreurImage::TropGrande;
    case heif_error_Invalid_input:
      if (e.subcode == heif_suberror_End_of_data) return ErreurImage::Abimee;
      if (e.subcode == heif_suberror_Security_limit_exceeded) return ErreurImage::TropGrande;
      return ErreurImage::Format;
    case heif_error_Unsupported_filetype:
    case heif_error_Unsupported_feature:
    case heif_error_Decoder_plugin_error: return ErreurImage::Format;
    default: return ErreurImage::Abimee;
  }
}

Resultat decoder_heif(Octets octets) {
  std::unique_ptr<heif_context, decltype(&heif_context_free)> contexte(heif_context_alloc(), &heif_context_free);
  if (!contexte) return std::unexpected(ErreurImage::Abimee);
  if (heif_error e = heif_context_read_from_memory_without_copy(contexte.get(), octets.data(), octets.size(), nullptr);
      e.code != heif_error_Ok)
    return std::unexpected(erreur_heif(e));
  heif_image_handle* poignee_brute = nullptr;
  if (heif_error e = heif_context_get_primary_image_handle(contexte.get(), &poignee_brute); e.code != heif_error_Ok)
    return std::unexpected(erreur_heif(e));
  std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> poignee(poignee_brute,
                                                                                    &heif_image_handle_release);
  // The sizes after the file's turning and mirroring, which the decoder
  // applies itself.
  const int largeur = heif_image_handle_get_width(poignee.get());
  const int hauteur = heif_image_handle_get_height(poignee.get());
  if (largeur < 0 || hauteur < 0) return std::unexpected(ErreurImage::Abimee);
  if (auto taille = verifier_taille(static_cast<std::uint32_t>(largeur), static_cast<std::uint32_t>(hauteur)); !taille)
    return std::unexpected(taille.error());
  heif_image* image_brute = nullptr;
  if (heif_error e = heif_decode_image(poignee.get(), &image_brute, heif_colorspace_RGB, heif_chroma_interleaved_RGBA,
                                       nullptr);
      e.code != heif_error_Ok)
    return std::unexpected(erreur_heif(e));
  std::unique_ptr<heif_image, decltype(&heif_image_release)> decodee(image_brute, &heif_image_release);
  const int l = heif_image_get_width(decodee.get(), heif_channel_interleaved);
  const int h = heif_image_get_height(decodee.get(), heif_channel_interleaved);
  int pas = 0;
  const std::uint8_t* plan = heif_image_get_plane_readonly(decodee.get(), heif_channel_interleaved, &pas);
  if (plan == nullptr || l <= 0 || h <= 0 || pas < l * 4) return std::unexpected(ErreurImage::Abimee);
  if (auto taille = verifier_taille(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(h)); !taille)
    return std::unexpected(taille.error());
  ImageDecodee image = nouvelle_image(static_cast<std::uint32_t>(l), static_cast<std::uint32_t>(h));
  for (int y = 0; y < h; ++y)
    std::memcpy(image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(l) * 4,
                plan + static_cast<std::ptrdiff_t>(y) * pas, static_cast<std::size_t>(l) * 4);
  return image;
}

}  // namespace

std::string_view nom_d_erreur_image(ErreurImage erreur) {
  switch (erreur) {
    case ErreurImage::Format: return "Format";
    case ErreurImage::TropGrande: return "TropGrande";
    case ErreurImage::Abimee: return "Abimee";
    case ErreurImage::Scellee: return "Scellee";
  }
  return "Format";
}

std::optional<FormatDImage> reconnaitre_format(std::span<const std::uint8_t> octets) {
  if (commence_par(octets, "\x89PNG\r\n\x1a\n")) return FormatDImage::Png;
  if (commence_par(octets, "\xff\xd8\xff")) return FormatDImage::Jpeg;
  if (commence_par(octets, "GIF87a") || commence_par(octets, "GIF89a")) return FormatDImage::Gif;
  if (commence_par(octets, "RIFF") && commence_par(octets, "WEBP", 8)) return FormatDImage::WebP;
  if (commence_par(octets, std::string_view("II*\0", 4)) || commence_par(octets, std::string_view("MM\0*", 4)))
    return FormatDImage::Tiff;
  if (commence_par(octets, "ftyp", 4)) {
    for (std::string_view marque : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif"})
      if (commence_par(octets, marque, 8)) return FormatDImage::Heif;
  }
  return std::nullopt;
}

std::expected<ImageDecodee, ErreurImage> decoder_image_fixe(std::span<const std::uint8_t> octets) {
  if (octets.size() > octets_max_a_decoder) return std::unexpected(ErreurImage::TropGrande);
  const auto format = reconnaitre_format(octets);
  if (!format) return std::unexpected(ErreurImage::Format);
  switch (*format) {
    case FormatDImage::Png: return decoder_png(octets);
    case FormatDImage::Jpeg: return decoder_jpeg(octets);
    case FormatDImage::Tiff: return decoder_tiff(octets);
    case FormatDImage::Heif: return decoder_heif(octets);
    case FormatDImage::Gif:
    case FormatDImage::WebP: {
      auto cadres = *format == FormatDImage::Gif ? decoder_gif(octets, 1) : decoder_webp(octets, 1);
      if (!cadres) return std::unexpected(cadres.error());
      ImageDecodee premiere = std::move(cadres->front());
      premiere.delai = {};
      return premiere;
    }
  }
  return std::unexpected(ErreurImage::Format);
}

std::expected<std::vector<ImageDecodee>, ErreurImage> decoder_octets_image(std::span<const std::uint8_t> octets) {
  if (octets.size() > octets_max_a_decoder) return std::unexpected(ErreurImage::TropGrande);
  const auto format = reconnaitre_format(octets);
  if (!format) return std::unexpected(ErreurImage::Format);
  if (*format == FormatDImage::Gif) return decoder_gif(octets, cadres_max);
  if (*format == FormatDImage::WebP) return decoder_webp(octets, cadres_max);
  auto image = decoder_image_fixe(octets);
  if (!image) return std::unexpected(image.error());
  std::vector<ImageDecodee> une;
  une.push_back(std::move(*image));
  return une;
}

void orienter(ImageDecodee& image, int orientation) {
  if (orientation < 2 || orientation > 8) return;
  const std::size_t l = image.largeur, h = image.hauteur;
  const bool tourne = orientation >= 5;
  const std::size_t nl = tourne ? h : l;
  std::vector<std::uint8_t> sortie(image.pixels.size());
  const std::uint8_t* src = image.pixels.data();
  std::uint8_t* dst = sortie.data();
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < l; ++x) {
      std::size_t dx = x, dy = y;
      switch (orientation) {
        case 2: dx = l - 1 - x; break;
        case 3: dx = l - 1 - x, dy = h - 1 - y; break;
        case 4: dy = h - 1 - y; break;
        case 5: dx = y, dy = x; break;
        case 6: dx = h - 1 - y, dy = x; break;
        case 7: dx = h - 1 - y, dy = l - 1 - x; break;
        case 8: dx = y, dy = l - 1 - x; break;
        default: break;
      }
      std::memcpy(dst + (dy * nl + dx) * 4, src + (y * l + x) * 4, 4);
    }
  }
  image.pixels = std::move(sortie);
  if (tourne) std::swap(image.largeur, image.hauteur);
}

void echanger_rouge_et_bleu(std::span<std::uint8_t> pixels) {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
}

}  // namespace orvath::bureau::medias
