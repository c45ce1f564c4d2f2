#include "kit/correctifs/rendu_gpu/texte/rasteriseur_de_glyphes.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_COLOR_H
#include FT_BITMAP_H

#include <algorithm>
#include <cmath>
#include <optional>

#include <fmt/format.h>

namespace orvath::kit::rendu_gpu {

namespace {

constexpr float decalages_sous_pixel[3] = {0.3f, 0.0f, -0.3f};

// The largest side of a glyph image: eight ems at the size drawn (long
// ligatures and stacked marks stay well inside), at least 64 pixels. A font
// is outside data: one whose outline or strike claims more would have a
// single glyph allocate and fill gigabytes, and take seconds to.
double cote_maximal(float taille) { return std::clamp(8.0 * taille, 64.0, 65536.0); }

bool trop_grande(double largeur, double hauteur, float taille) {
  return !(largeur <= cote_maximal(taille) && hauteur <= cote_maximal(taille));
}

std::optional<RenderedGlyph> par_contour(FT_Face face, std::uint16_t glyphe, float taille, float ox, float oy,
                                         bool sous_pixel) {
  if (!FT_IS_SCALABLE(face)) return std::nullopt;
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(taille * 64.0f)), 72, 72) != 0)
    return std::nullopt;
  if (FT_Load_Glyph(face, glyphe, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return std::nullopt;
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return std::nullopt;
  FT_Outline* contour = &face->glyph->outline;
  RenderedGlyph r;
  r.source = SourceDeGlyphe::contour;
  r.contenu = sous_pixel ? ContenuDeGlyphe::masque_sous_pixel : ContenuDeGlyphe::masque;
  if (contour->n_points == 0) return r;  // an empty glyph (a space)
  FT_BBox boite;
  FT_Outline_Get_CBox(contour, &boite);
  const float etendue = sous_pixel ? 0.3f : 0.0f;
  const auto plancher = [](double v) { return static_cast<std::int32_t>(std::floor(v)); };
  const auto plafond = [](double v) { return static_cast<std::int32_t>(std::ceil(v)); };
  // Checked as reals first: a box beyond the bounds does not fit an int32.
  const auto loin = [](FT_Pos v) { return std::abs(v / 64.0) > 1e6; };
  if (loin(boite.xMin) || loin(boite.xMax) || loin(boite.yMin) || loin(boite.yMax) ||
      trop_grande((boite.xMax - boite.xMin) / 64.0 + 2 * etendue + 2, (boite.yMax - boite.yMin) / 64.0 + 2, taille))
    return std::nullopt;
  const std::int32_t x0 = plancher(boite.xMin / 64.0 + ox - etendue);
  const std::int32_t x1 = plafond(boite.xMax / 64.0 + ox + etendue);
  const std::int32_t y0 = plancher(boite.yMin / 64.0 + oy);
  const std::int32_t y1 = plafond(boite.yMax / 64.0 + oy);
  if (x1 <= x0 || y1 <= y0) return r;
  r.gauche = x0;
  r.haut = y1;
  r.largeur = static_cast<std::uint32_t>(x1 - x0);
  r.hauteur = static_cast<std::uint32_t>(y1 - y0);
  const std::size_t aire = static_cast<std::size_t>(r.largeur) * r.hauteur;
  std::vector<std::uint8_t> canal(aire);
  const int passes = sous_pixel ? 3 : 1;
  if (sous_pixel) r.octets.assign(aire * 4, 0);
  for (int k = 0; k < passes; ++k) {
    const float decalage = sous_pixel ? decalages_sous_pixel[k] : 0.0f;
    const FT_Pos dx = static_cast<FT_Pos>(std::lround((ox + decalage - x0) * 64.0));
    const FT_Pos dy = static_cast<FT_Pos>(std::lround((oy - y0) * 64.0));
    std::fill(canal.begin(), canal.end(), 0);
    FT_Bitmap cible;
    FT_Bitmap_Init(&cible);
    cible.width = r.largeur;
    cible.rows = r.hauteur;
    cible.pitch = static_cast<int>(r.largeur);
    cible.pixel_mode = FT_PIXEL_MODE_GRAY;
    cible.num_grays = 256;
    cible.buffer = canal.data();
    FT_Outline_Translate(contour, dx, dy);
    const FT_Error e = FT_Outline_Get_Bitmap(face->glyph->library, contour, &cible);
    FT_Outline_Translate(contour, -dx, -dy);
    if (e != 0) return std::nullopt;
    if (!sous_pixel) {
      r.octets = canal;
    } else {
      for (std::size_t p = 0; p < aire; ++p) r.octets[p * 4 + static_cast<std::size_t>(k)] = canal[p];
    }
  }
  if (sous_pixel) {
    for (std::size_t p = 0; p < aire; ++p) {
      std::uint8_t* px = &r.octets[p * 4];
      px[3] = std::max({px[0], px[1], px[2]});
    }
  }
  return r;
}

// FreeType's premultiplied blue-green-red-alpha into red-green-blue-alpha.
std::vector<std::uint8_t> bgra_en_rgba(const FT_Bitmap& b) {
  std::vector<std::uint8_t> sortie(static_cast<std::size_t>(b.width) * b.rows * 4);
  for (unsigned y = 0; y < b.rows; ++y) {
    const std::uint8_t* ligne = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
    for (unsigned x = 0; x < b.width; ++x) {
      std::uint8_t* d = &sortie[(static_cast<std::size_t>(y) * b.width + x) * 4];
      d[0] = ligne[x * 4 + 2];
      d[1] = ligne[x * 4 + 1];
      d[2] = ligne[x * 4 + 0];
      d[3] = ligne[x * 4 + 3];
    }
  }
  return sortie;
}

// Area-averaged resampling of a premultiplied 4-byte image.
std::vector<std::uint8_t> reechantillonner(const std::vector<std::uint8_t>& source, std::uint32_t l, std::uint32_t h,
                                           std::uint32_t nl, std::uint32_t nh) {
  std::vector<std::uint8_t> sortie(static_cast<std::size_t>(nl) * nh * 4);
  const double fx = static_cast<double>(l) / nl;
  const double fy = static_cast<double>(h) / nh;
  for (std::uint32_t y = 0; y < nh; ++y) {
    const double sy0 = y * fy, sy1 = (y + 1) * fy;
    for (std::uint32_t x = 0; x < nl; ++x) {
      const double sx0 = x * fx, sx1 = (x + 1) * fx;
      double somme[4] = {0, 0, 0, 0};
      double poids_total = 0;
      for (auto sy = static_cast<std::uint32_t>(sy0); sy < h && sy < sy1; ++sy) {
        const double py = std::min<double>(sy + 1, sy1) - std::max<double>(sy, sy0);
        for (auto sx = static_cast<std::uint32_t>(sx0); sx < l && sx < sx1; ++sx) {
          const double px = std::min<double>(sx + 1, sx1) - std::max<double>(sx, sx0);
          const double p = px * py;
          const std::uint8_t* s = &source[(static_cast<std::size_t>(sy) * l + sx) * 4];
          for (int c = 0; c < 4; ++c) somme[c] += s[c] * p;
          poids_total += p;
        }
      }
      std::uint8_t* d = &sortie[(static_cast<std::size_t>(y) * nl + x) * 4];
      for (int c = 0; c < 4; ++c)
        d[c] = static_cast<std::uint8_t>(std::clamp(std::lround(somme[c] / std::max(poids_total, 1e-9)), 0l, 255l));
    }
  }
  return sortie;
}

std::optional<RenderedGlyph> par_contour_couleur(FT_Face face, std::uint16_t glyphe, float taille) {
  if (!FT_IS_SCALABLE(face) || !FT_HAS_COLOR(face)) return std::nullopt;
  FT_LayerIterator iterateur{};
  FT_UInt calque = 0, couleur = 0;
  if (!FT_Get_Color_Glyph_Layer(face, glyphe, &calque, &couleur, &iterateur)) return std::nullopt;
  if (FT_Palette_Select(face, 0, nullptr) != 0) return std::nullopt;
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(taille * 64.0f)), 72, 72) != 0)
    return std::nullopt;
  if (FT_Load_Glyph(face, glyphe, FT_LOAD_COLOR | FT_LOAD_NO_BITMAP) != 0) return std::nullopt;
  if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox boite;
    FT_Outline_Get_CBox(&face->glyph->outline, &boite);
    if (trop_grande((boite.xMax - boite.xMin) / 64.0, (boite.yMax - boite.yMin) / 64.0, taille)) return std::nullopt;
  }
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return std::nullopt;
  const FT_Bitmap& b = face->glyph->bitmap;
  if (b.pixel_mode != FT_PIXEL_MODE_BGRA || trop_grande(b.width, b.rows, taille)) return std::nullopt;
  RenderedGlyph r;
  r.source = SourceDeGlyphe::contour_couleur;
  r.contenu = ContenuDeGlyphe::couleur;
  r.gauche = face->glyph->bitmap_left;
  r.haut = face->glyph->bitmap_top;
  r.largeur = b.width;
  r.hauteur = b.rows;
  r.octets = bgra_en_rgba(b);
  return r;
}

std::optional<RenderedGlyph> par_bitmap_couleur(FT_Face face, std::uint16_t glyphe, float taille) {
  if (!FT_HAS_FIXED_SIZES(face) || !FT_HAS_COLOR(face) || taille <= 0) return std::nullopt;
  // The strike closest to the size, a larger one preferred.
  int meilleure = -1;
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    const double ppem = face->available_sizes[i].y_ppem / 64.0;
    if (meilleure < 0) {
      meilleure = i;
      continue;
    }
    const double actuelle = face->available_sizes[meilleure].y_ppem / 64.0;
    const bool plus_proche = (ppem >= taille && (actuelle < taille || ppem < actuelle)) ||
                             (ppem < taille && actuelle < taille && ppem > actuelle);
    if (plus_proche) meilleure = i;
  }
  if (FT_Select_Size(face, meilleure) != 0) return std::nullopt;
  if (FT_Load_Glyph(face, glyphe, FT_LOAD_COLOR) != 0) return std::nullopt;
  if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP || face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_BGRA)
    return std::nullopt;
  const FT_Bitmap& b = face->glyph->bitmap;
  const double ppem = face->available_sizes[meilleure].y_ppem / 64.0;
  if (!(ppem > 0)) return std::nullopt;
  const double f = taille / ppem;
  RenderedGlyph r;
  r.source = SourceDeGlyphe::bitmap_couleur;
  r.contenu = ContenuDeGlyphe::couleur;
  if (b.width == 0 || b.rows == 0) return r;
  // Both the strike's bitmap (read whole while resampling) and the image.
  if (trop_grande(b.width, b.rows, static_cast<float>(ppem)) || trop_grande(b.width * f, b.rows * f, taille))
    return std::nullopt;
  const auto nl = static_cast<std::uint32_t>(std::max(1l, std::lround(b.width * f)));
  const auto nh = static_cast<std::uint32_t>(std::max(1l, std::lround(b.rows * f)));
  r.gauche = static_cast<std::int32_t>(std::lround(face->glyph->bitmap_left * f));
  r.haut = static_cast<std::int32_t>(std::lround(face->glyph->bitmap_top * f));
  r.largeur = nl;
  r.hauteur = nh;
  r.octets = reechantillonner(bgra_en_rgba(b), b.width, b.rows, nl, nh);
  return r;
}

std::optional<RenderedGlyph> par_bitmap_alpha(FT_Face face, std::uint16_t glyphe, float taille) {
  if (!FT_HAS_FIXED_SIZES(face)) return std::nullopt;
  int exacte = -1;
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    if (face->available_sizes[i].y_ppem == static_cast<FT_Pos>(std::lround(taille * 64.0f))) exacte = i;
  }
  if (exacte < 0 || FT_Select_Size(face, exacte) != 0) return std::nullopt;
  if (FT_Load_Glyph(face, glyphe, FT_LOAD_DEFAULT) != 0) return std::nullopt;
  if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP) return std::nullopt;
  const FT_Bitmap& b = face->glyph->bitmap;
  if (b.pixel_mode != FT_PIXEL_MODE_GRAY && b.pixel_mode != FT_PIXEL_MODE_MONO) return std::nullopt;
  if (trop_grande(b.width, b.rows, taille)) return std::nullopt;
  RenderedGlyph r;
  r.source = SourceDeGlyphe::bitmap_alpha;
  r.contenu = ContenuDeGlyphe::masque;
  r.gauche = face->glyph->bitmap_left;
  r.haut = face->glyph->bitmap_top;
  r.largeur = b.width;
  r.hauteur = b.rows;
  r.octets.resize(static_cast<std::size_t>(b.width) * b.rows);
  for (unsigned y = 0; y < b.rows; ++y) {
    const std::uint8_t* ligne = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
    for (unsigned x = 0; x < b.width; ++x) {
      r.octets[static_cast<std::size_t>(y) * b.width + x] =
          b.pixel_mode == FT_PIXEL_MODE_GRAY ? ligne[x] : ((ligne[x / 8] >> (7 - x % 8)) & 1) ? 255 : 0;
    }
  }
  return r;
}

}  // namespace

std::expected<RenderedGlyph, ErreurTexte> rasteriser_glyphe(const PoliceOuverte& police,
                                                           const GlyphRasterParams& p) {
  if (p.glyph_id > 0xFFFF) {
    return std::unexpected(ErreurTexte{
        fmt::format("conversion d'entier impossible : l'identifiant de glyphe {} ne tient pas sur 16 bits", p.glyph_id)});
  }
  const auto glyphe = static_cast<std::uint16_t>(p.glyph_id);
  FT_Face face = police.face_freetype();
  const float taille = std::max(p.font_size * p.scale_factor, 0.0f);
  const float ox = p.subpixel_variant[0] / (4.0f * p.scale_factor);
  const float oy = p.subpixel_variant[1] / (1.0f * p.scale_factor);
  std::optional<RenderedGlyph> rendu;
  if (p.is_emoji) {
    rendu = par_contour_couleur(face, glyphe, taille);
    if (!rendu) rendu = par_bitmap_couleur(face, glyphe, taille);
  } else {
    rendu = par_bitmap_alpha(face, glyphe, taille);
  }
  if (!rendu) rendu = par_contour(face, glyphe, taille, ox, oy, p.subpixel_rendering);
  if (!rendu) {
    return std::unexpected(ErreurTexte{fmt::format("le rastériseur de glyphes n'a pas pu rendre le glyphe : {}",
                                                   forme_de_debogage(p))});
  }
  return std::move(*rendu);
}

}  // namespace orvath::kit::rendu_gpu
