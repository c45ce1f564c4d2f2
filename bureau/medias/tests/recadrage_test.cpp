// The export of a framed photo: the cut rectangle at corners and zooms,
// white behind transparency, Lanczos against Pillow.

#include <gtest/gtest.h>

#include "bureau/medias/recadrage.hpp"
#include "bureau/medias/tests/images_d_essai.hpp"

namespace orvath::bureau::medias {
namespace {

TEST(Recadrage, RectangleDecoupe) {
  const struct {
    std::uint32_t l, h;
    CadreDeRecadrage cadre;
    Decoupe attendue;
  } cas[] = {
      {2000, 1000, {1, 1, 1000, 500}, {500, 0, 1000, 1000}},
      {2000, 1000, {1, 8, 1000, 500}, {938, 438, 125, 125}},
      {2000, 1000, {1, 2, 0, 0}, {0, 0, 500, 500}},
      // Past the right and bottom edges: moved back inside, size kept.
      {2000, 1000, {1, 2, 5000, 5000}, {1500, 500, 500, 500}},
      {2000, 1000, {1, 8, 2000, 1000}, {1875, 875, 125, 125}},
      // A wide frame: the whole width.
      {2000, 1000, {2, 1, 1000, 500}, {0, 0, 2000, 1000}},
      // Tiny pictures and huge zooms still cut one pixel at least.
      {1, 1, {1, 8, 0, 0}, {0, 0, 1, 1}},
      {3, 2, {16.0 / 9.0, 1, 1.5, 1}, {0, 0, 3, 2}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(testing::Message() << c.l << "x" << c.h << " z" << c.cadre.zoom << " c" << c.cadre.centre_x);
    const Decoupe d = decoupe_de_recadrage(c.l, c.h, c.cadre);
    EXPECT_EQ(d, c.attendue) << d.x << "," << d.y << " " << d.largeur << "x" << d.hauteur;
    EXPECT_LE(d.x + d.largeur, c.l);
    EXPECT_LE(d.y + d.hauteur, c.h);
  }
}

ImageDecodee jpeg_lu(const std::vector<std::uint8_t>& octets) {
  auto image = decoder_image_fixe(octets);
  EXPECT_TRUE(image);
  return image ? *image : ImageDecodee{};
}

TEST(Recadrage, TransparentDevientBlanc) {
  ImageDecodee transparente;
  transparente.largeur = 40;
  transparente.hauteur = 30;
  transparente.pixels.assign(40 * 30 * 4, 0);
  for (std::size_t i = 0; i < transparente.pixels.size(); i += 4) transparente.pixels[i] = 200;  // red, alpha 0
  const auto jpeg = exporter_recadrage(transparente, {1, 1, 20, 15});
  ASSERT_TRUE(jpeg) << jpeg.error();
  const ImageDecodee lue = jpeg_lu(*jpeg);
  EXPECT_EQ(lue.largeur, 512u);
  EXPECT_EQ(lue.hauteur, 512u);
  for (std::size_t i = 0; i < lue.pixels.size(); ++i) ASSERT_GE(lue.pixels[i], 254) << i;
}

TEST(Recadrage, LanczosCommePillow) {
  ORVATH_IMAGES_D_ESSAI(dossier);
  const auto profil = decoder_image_fixe(essai::lire(dossier / "profil.png"));
  ASSERT_TRUE(profil);
  // 300 × 200, zoom 1.6 around the centre: the 125 × 125 cut at (88, 38).
  const CadreDeRecadrage cadre{1, 1.6, 150, 100};
  EXPECT_EQ(decoupe_de_recadrage(300, 200, cadre), (Decoupe{88, 38, 125, 125}));
  const auto jpeg = exporter_recadrage(*profil, cadre);
  ASSERT_TRUE(jpeg);
  // Through a JPEG of quality 90: the noise of the test picture costs a few
  // decibels, the resampling itself is within Pillow's.
  EXPECT_GE(essai::psnr(jpeg_lu(*jpeg), essai::reference(dossier / "recadrage.png.rgba")), 33.0);
}

}  // namespace
}  // namespace orvath::bureau::medias
