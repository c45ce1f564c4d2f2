#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "image_png.hpp"
#include "kit/correctifs/rendu_gpu/texte/renderer_text_system.hpp"
#include "polices_d_essai.hpp"
#include "tests/soutien/chemins.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

using essai::ImageRgba;

// The committed references, and where a mismatch leaves its images.
std::filesystem::path references() {
  return std::filesystem::path(orvath::essais::racine()) / "kit/correctifs/rendu_gpu/texte/tests/references";
}
std::filesystem::path sorties() {
  return std::filesystem::path(orvath::essais::construction()) / "kit/correctifs/rendu_gpu/texte/images";
}

enum class Mode { monochrome, sous_pixel };

// Draws one line black on white as the renderer would: each glyph at its
// laid-out position, rendered for its quarter-pixel variant, blended with
// its coverage (per channel for subpixel masks, premultiplied colour for
// emoji).
ImageRgba dessiner_ligne(RendererTextSystem& ts, std::string_view texte, IdDePolice police, float taille,
                         float echelle, Mode mode) {
  PorteeDePolice run{texte.size(), police};
  const MiseEnLigne ligne = *ts.shape_line(texte, taille, std::span(&run, 1));
  ImageRgba image;
  image.largeur = static_cast<std::uint32_t>(std::ceil(ligne.largeur * echelle)) + 8;
  image.hauteur = static_cast<std::uint32_t>(std::ceil((ligne.ascent + ligne.descent) * echelle)) + 8;
  image.pixels.assign(static_cast<std::size_t>(image.largeur) * image.hauteur * 4, 255);
  const float ligne_de_base = 4 + std::round(ligne.ascent * echelle);
  for (const auto& r : ligne.runs) {
    for (const auto& g : r.glyphes) {
      const float x = 4 + g.x * echelle;
      const float entier = std::floor(x);
      GlyphRasterParams p;
      p.font_id = r.police;
      p.glyph_id = g.id;
      p.font_size = taille;
      p.scale_factor = echelle;
      p.subpixel_variant = {static_cast<std::uint8_t>(std::lround((x - entier) * 4) % 4), 0};
      if (std::lround((x - entier) * 4) == 4) p.subpixel_variant[0] = 0;
      p.is_emoji = g.est_emoji;
      p.subpixel_rendering = mode == Mode::sous_pixel;
      const auto bornes = ts.glyph_bounds(p);
      if (!bornes || bornes->largeur == 0 || bornes->hauteur == 0) continue;
      const auto bitmap = ts.glyph_bitmap(p, *bornes);
      if (!bitmap) continue;
      const auto& o = bitmap->second;
      const bool quatre = o.size() == static_cast<std::size_t>(bornes->largeur * bornes->hauteur * 4);
      for (int y = 0; y < bornes->hauteur; ++y) {
        for (int xx = 0; xx < bornes->largeur; ++xx) {
          const long px = static_cast<long>(entier) + bornes->x + xx;
          const long py = static_cast<long>(ligne_de_base + g.y * echelle) + bornes->y + y;
          if (px < 0 || py < 0 || px >= image.largeur || py >= image.hauteur) continue;
          std::uint8_t* d = &image.pixels[(static_cast<std::size_t>(py) * image.largeur + static_cast<std::size_t>(px)) * 4];
          const std::size_t i = static_cast<std::size_t>(y * bornes->largeur + xx);
          if (!quatre) {
            for (int c = 0; c < 3; ++c) d[c] = static_cast<std::uint8_t>(d[c] * (255 - o[i]) / 255);
          } else if (g.est_emoji) {
            // Premultiplied blue-green-red-alpha over the page.
            const std::uint8_t* s = &o[i * 4];
            const int a = s[3];
            d[0] = static_cast<std::uint8_t>(s[2] + d[0] * (255 - a) / 255);
            d[1] = static_cast<std::uint8_t>(s[1] + d[1] * (255 - a) / 255);
            d[2] = static_cast<std::uint8_t>(s[0] + d[2] * (255 - a) / 255);
          } else {
            const std::uint8_t* s = &o[i * 4];
            d[0] = static_cast<std::uint8_t>(d[0] * (255 - s[2]) / 255);
            d[1] = static_cast<std::uint8_t>(d[1] * (255 - s[1]) / 255);
            d[2] = static_cast<std::uint8_t>(d[2] * (255 - s[0]) / 255);
          }
        }
      }
    }
  }
  return image;
}

// Compares with the committed reference; a mismatch leaves the actual image
// and a difference image in the build folder. ORVATH_REFAIRE_REFERENCES=1
// writes a missing reference (to be looked at before it is committed).
void comparer(const ImageRgba& image, const std::string& nom) {
  const std::filesystem::path reference = references() / (nom + ".png");
  auto attendue = essai::lire_png(reference.string());
  if (!attendue) {
    const char* refaire = std::getenv("ORVATH_REFAIRE_REFERENCES");
    if (refaire != nullptr && std::string(refaire) == "1") {
      ASSERT_TRUE(essai::ecrire_png(reference.string(), image));
      GTEST_SKIP() << "référence écrite : " << reference;
    }
    FAIL() << "référence absente : " << reference;
  }
  if (*attendue == image) return;
  std::filesystem::create_directories(sorties());
  const std::filesystem::path sortie = sorties() / (nom + ".png");
  essai::ecrire_png(sortie.string(), image);
  if (attendue->largeur == image.largeur && attendue->hauteur == image.hauteur) {
    ImageRgba difference = image;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
      const bool egal = std::equal(&image.pixels[i], &image.pixels[i] + 4, &attendue->pixels[i]);
      difference.pixels[i] = 255;  // white where equal, red where not
      difference.pixels[i + 1] = egal ? 255 : 0;
      difference.pixels[i + 2] = egal ? 255 : 0;
      difference.pixels[i + 3] = 255;
    }
    essai::ecrire_png((sorties() / (nom + "-difference.png")).string(), difference);
  }
  FAIL() << "l'image diffère de " << reference << " ; image obtenue : " << sortie;
}

const char* const phrase = "Voil\xC3\xA0 l\xE2\x80\x99" "\xC3\xA9t\xC3\xA9 : efficace, No\xC3\xABl \xC3\xA0 c\xC5\x93ur !";

TEST(ImagesDeReference, ligneMonochrome) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(essai::description("IBM Plex Sans"));
  comparer(dessiner_ligne(*ts, phrase, sans, 16, 1, Mode::monochrome), "ligne-monochrome");
}

TEST(ImagesDeReference, ligneSousPixelAEchelleUnEtDemi) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(essai::description("IBM Plex Sans"));
  comparer(dessiner_ligne(*ts, phrase, sans, 16, 1.5f, Mode::sous_pixel), "ligne-sous-pixel");
}

TEST(ImagesDeReference, ligneAvecEmojiEnCouleur) {
  ORVATH_EXIGER_PLEX(ts);
  const auto sans = *ts->resolve_font(essai::description("IBM Plex Sans"));
  comparer(dessiner_ligne(*ts, "Bravo \xF0\x9F\x8E\x89 merci \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD et \xE2\x9D\xA4\xEF\xB8\x8F", sans, 20, 1, Mode::sous_pixel),
           "ligne-emoji");
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
