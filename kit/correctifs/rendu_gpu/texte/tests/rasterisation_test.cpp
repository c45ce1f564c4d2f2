#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "kit/correctifs/rendu_gpu/texte/rasteriseur_de_glyphes.hpp"
#include "kit/correctifs/rendu_gpu/texte/renderer_text_system.hpp"
#include "kit/correctifs/rendu_gpu/texte/systeme_de_polices.hpp"
#include "polices_d_essai.hpp"
#include "tests/soutien/chemins.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

using essai::description;

GlyphRasterParams parametres(RendererTextSystem& ts, IdDePolice police, char32_t c, float taille = 24) {
  GlyphRasterParams p;
  p.font_id = police;
  p.glyph_id = **ts.glyph_for_character(police, c);
  p.font_size = taille;
  p.scale_factor = 1;
  return p;
}

// Horizontal centre of mass of one channel, in device pixels from the pen.
double centre(const Bornes<std::int32_t>& b, const std::vector<std::uint8_t>& octets, int pas, int canal) {
  double somme = 0, poids = 0;
  for (int y = 0; y < b.hauteur; ++y) {
    for (int x = 0; x < b.largeur; ++x) {
      const double v = octets[static_cast<std::size_t>((y * b.largeur + x) * pas + canal)];
      somme += v * (b.x + x + 0.5);
      poids += v;
    }
  }
  return somme / poids;
}

TEST(RasterisationDeGlyphe, bornesPuisBitmapRendentUneSeuleFois) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  const auto p = parametres(*ts, sans, U'g');
  const auto avant = ts->rendus_effectues();
  auto bornes = ts->glyph_bounds(p);
  ASSERT_TRUE(bornes.has_value());
  EXPECT_GT(bornes->largeur, 0);
  EXPECT_LT(bornes->y, 0);                        // above the baseline...
  EXPECT_GT(bornes->y + bornes->hauteur, 0);      // ... and below it ("g")
  EXPECT_EQ(ts->taille_du_cache_de_rendu(), 1u);
  auto bitmap = ts->glyph_bitmap(p, *bornes);
  ASSERT_TRUE(bitmap.has_value());
  EXPECT_EQ(ts->rendus_effectues(), avant + 1);
  EXPECT_EQ(ts->taille_du_cache_de_rendu(), 0u);
  EXPECT_EQ(bitmap->first, (Taille<std::int32_t>{bornes->largeur, bornes->hauteur}));
  EXPECT_EQ(bitmap->second.size(), static_cast<std::size_t>(bornes->largeur * bornes->hauteur));
  // The entry was taken: a second bitmap renders again, same pixels.
  auto encore = ts->glyph_bitmap(p, *bornes);
  ASSERT_TRUE(encore.has_value());
  EXPECT_EQ(ts->rendus_effectues(), avant + 2);
  EXPECT_EQ(encore->second, bitmap->second);
}

// A fuzzed font file whose missing-glyph outline spans some 100 ems: at
// 17 px its rendering filled a 1794 × 1127 image, three times over for
// subpixel coverage, and a larger claim would have taken gigabytes. A glyph
// image beyond eight ems is refused, at any size.
TEST(RasterisationDeGlyphe, glypheDeCentEmsRefuse) {
  const auto chemin =
      std::filesystem::path(orvath::essais::racine()) / "kit/correctifs/rendu_gpu/texte/tests" / "polices_hostiles/contour_de_cent_ems.ttf";
  std::ifstream fichier(chemin, std::ios::binary);
  ASSERT_TRUE(fichier) << chemin;
  std::vector<std::uint8_t> octets((std::istreambuf_iterator<char>(fichier)), {});
  auto systeme = SystemeDePolices::creer(false, "fr-FR");
  ASSERT_TRUE(systeme.has_value());
  const auto faces = (*systeme)->base().charger_fichier(FichierDePolice::possede(std::move(octets)));
  ASSERT_EQ(faces.size(), 1u);
  auto police = (*systeme)->ouvrir(faces.front(), 700);
  ASSERT_TRUE(police.has_value()) << police.error().message;
  for (const float taille : {17.0f, 400.0f}) {
    for (const bool sous_pixel : {false, true}) {
      GlyphRasterParams p;
      p.glyph_id = 0;
      p.font_size = taille;
      p.subpixel_rendering = sous_pixel;
      EXPECT_FALSE(rasteriser_glyphe(**police, p).has_value()) << taille << " " << sous_pixel;
    }
  }
}

TEST(RasterisationDeGlyphe, espaceSansTailleNiCacheEtBornesVidesRefusees) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  const auto p = parametres(*ts, sans, U' ');
  auto bornes = ts->glyph_bounds(p);
  ASSERT_TRUE(bornes.has_value());
  EXPECT_EQ(bornes->largeur, 0);
  EXPECT_EQ(bornes->hauteur, 0);
  EXPECT_EQ(ts->taille_du_cache_de_rendu(), 0u);
  auto bitmap = ts->glyph_bitmap(p, *bornes);
  ASSERT_FALSE(bitmap.has_value());
  EXPECT_EQ(bitmap.error().message, "glyph bounds are empty");
}

TEST(RasterisationDeGlyphe, dilatationDistingueLesEntreesSansChangerLesPixels) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  auto a = parametres(*ts, sans, U'a');
  auto b = a;
  b.dilation = 1;
  EXPECT_NE(hacher(a), hacher(b));
  const auto ba = *ts->glyph_bounds(a);
  const auto bb = *ts->glyph_bounds(b);
  EXPECT_EQ(ts->taille_du_cache_de_rendu(), 2u);
  EXPECT_EQ(ts->glyph_bitmap(a, ba)->second, ts->glyph_bitmap(b, bb)->second);
}

TEST(RasterisationDeGlyphe, identifiantSur17BitsRefuseSansRendu) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  auto p = parametres(*ts, sans, U'a');
  p.glyph_id = 65536;
  const auto avant = ts->rendus_effectues();
  EXPECT_FALSE(ts->glyph_bounds(p).has_value());
  EXPECT_FALSE(ts->glyph_bitmap(p, {0, 0, 4, 4}).has_value());
  EXPECT_EQ(ts->rendus_effectues(), avant);
  EXPECT_EQ(ts->taille_du_cache_de_rendu(), 0u);
}

TEST(RasterisationDeGlyphe, varianteSousPixelDecaleDUnQuartDePixelParFacteur) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  auto p = parametres(*ts, sans, U'l', 12);
  p.scale_factor = 2;
  auto b0 = *ts->glyph_bounds(p);
  auto i0 = ts->glyph_bitmap(p, b0)->second;
  p.subpixel_variant = {2, 0};
  auto b2 = *ts->glyph_bounds(p);
  auto i2 = ts->glyph_bitmap(p, b2)->second;
  EXPECT_NEAR(centre(b2, i2, 1, 0) - centre(b0, i0, 1, 0), 0.25, 0.03);
}

TEST(RasterisationDeGlyphe, sousPixelTroisRendusDecalesEnBleuVertRouge) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  auto p = parametres(*ts, sans, U'l', 20);
  p.subpixel_rendering = true;
  const auto bornes = *ts->glyph_bounds(p);
  const auto bitmap = ts->glyph_bitmap(p, bornes);
  ASSERT_TRUE(bitmap.has_value());
  ASSERT_EQ(bitmap->second.size(), static_cast<std::size_t>(bornes.largeur * bornes.hauteur * 4));
  // Handed over blue-green-red-alpha: the red coverage (+0.3 px) sits
  // right of the green (0), the blue (-0.3 px) left of it, the same
  // distance either side, and each channel holds the same ink.
  const double bleu = centre(bornes, bitmap->second, 4, 0);
  const double vert = centre(bornes, bitmap->second, 4, 1);
  const double rouge = centre(bornes, bitmap->second, 4, 2);
  EXPECT_GT(vert - bleu, 0.2);
  EXPECT_NEAR(rouge - vert, vert - bleu, 0.02);
  long encre[3] = {0, 0, 0};
  bool alpha_maximum = true;
  for (std::size_t i = 0; i < bitmap->second.size(); i += 4) {
    for (int c = 0; c < 3; ++c) encre[c] += bitmap->second[i + static_cast<std::size_t>(c)];
    alpha_maximum = alpha_maximum && bitmap->second[i + 3] == std::max({bitmap->second[i], bitmap->second[i + 1], bitmap->second[i + 2]});
  }
  EXPECT_NEAR(encre[0], encre[1], encre[1] / 50);
  EXPECT_NEAR(encre[2], encre[1], encre[1] / 50);
  EXPECT_TRUE(alpha_maximum);
}

TEST(RasterisationDeGlyphe, emojiEnCouleurPremierEtTroisiemeOctetsEchanges) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(description("IBM Plex Sans"));
  const auto emoji = ts->replis_de(sans).back().font_id;
  auto p = parametres(*ts, emoji, 0x1F345, 32);  // tomato: red dominates
  p.is_emoji = true;
  p.subpixel_rendering = true;
  const auto bornes = *ts->glyph_bounds(p);
  EXPECT_GT(bornes.largeur, 20);
  EXPECT_LT(bornes.largeur, 48);
  const auto bitmap = ts->glyph_bitmap(p, bornes);
  ASSERT_TRUE(bitmap.has_value());
  ASSERT_EQ(bitmap->second.size(), static_cast<std::size_t>(bornes.largeur * bornes.hauteur * 4));
  long bleu = 0, rouge = 0;
  for (std::size_t i = 0; i < bitmap->second.size(); i += 4) {
    bleu += bitmap->second[i];
    rouge += bitmap->second[i + 2];
  }
  EXPECT_GT(rouge, 2 * bleu);  // third byte is red
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
