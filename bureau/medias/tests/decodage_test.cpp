// Picture decoding: the error of every kind of bad file, orientation,
// animations and their frame rules, the formats' pixels against Pillow.

#include <gtest/gtest.h>

#include "bureau/medias/decodage.hpp"
#include "bureau/medias/images.hpp"
#include "bureau/medias/tests/images_d_essai.hpp"

namespace orvath::bureau::medias {
namespace {

using essai::lire;
using essai::reference;

struct CasDErreur {
  const char* fichier;
  std::optional<ErreurImage> attendu;  // none: decodes
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
};

TEST(DecodageDImages, ChaqueFichierDonneSonResultat) {
  ORVATH_IMAGES_D_ESSAI(dossier);
  const CasDErreur cas[] = {
      {"photo.jpg", std::nullopt, 64, 48},
      {"photo.png", std::nullopt, 64, 48},
      {"palette.png", std::nullopt, 8, 8},
      {"seize_bits.png", std::nullopt, 16, 8},
      {"fixe.webp", std::nullopt, 24, 16},
      {"image.tiff", std::nullopt, 40, 30},
      {"image.heic", std::nullopt, 64, 48},
      {"texte.png", ErreurImage::Format},
      {"large_12001.png", ErreurImage::TropGrande},
      {"large_12001.jpg", ErreurImage::TropGrande},
      {"large_12001.gif", ErreurImage::TropGrande},
      {"soixante_millions.png", ErreurImage::TropGrande},
      {"coupe_photo.jpg", ErreurImage::Abimee},
      {"coupe_photo.png", ErreurImage::Abimee},
      {"coupe_fixe.webp", ErreurImage::Abimee},
      {"coupe_image.tiff", ErreurImage::Abimee},
      {"coupe_image.heic", ErreurImage::Abimee},
  };
  for (const CasDErreur& c : cas) {
    SCOPED_TRACE(c.fichier);
    const auto cadres = decoder_octets_image(lire(dossier / c.fichier));
    const auto fixe = decoder_image_fixe(lire(dossier / c.fichier));
    if (c.attendu) {
      ASSERT_FALSE(cadres);
      EXPECT_EQ(nom_d_erreur_image(cadres.error()), nom_d_erreur_image(*c.attendu));
      ASSERT_FALSE(fixe);
      EXPECT_EQ(fixe.error(), *c.attendu);
    } else {
      ASSERT_TRUE(cadres) << nom_d_erreur_image(cadres.error());
      ASSERT_EQ(cadres->size(), 1u);
      EXPECT_EQ(cadres->front().largeur, c.largeur);
      EXPECT_EQ(cadres->front().hauteur, c.hauteur);
      EXPECT_EQ(cadres->front().pixels.size(), std::size_t{c.largeur} * c.hauteur * 4);
      ASSERT_TRUE(fixe);
      EXPECT_EQ(fixe->pixels, cadres->front().pixels);
    }
  }
  // Bytes: nothing, a bare signature, and one byte over 64 MiB.
  EXPECT_EQ(decoder_octets_image({}).error(), ErreurImage::Format);
  const std::vector<std::uint8_t> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_EQ(decoder_octets_image(signature).error(), ErreurImage::Abimee);
  std::vector<std::uint8_t> enorme(octets_max_a_decoder + 1, 0);
  std::copy(signature.begin(), signature.end(), enorme.begin());
  EXPECT_EQ(decoder_octets_image(enorme).error(), ErreurImage::TropGrande);
  EXPECT_EQ(decoder_image_fixe(enorme).error(), ErreurImage::TropGrande);
}

TEST(DecodageDImages, LesHuitOrientationsSuiventPillow) {
  ORVATH_IMAGES_D_ESSAI(dossier);
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE(o);
    const std::string nom = "orientation_" + std::to_string(o) + ".jpg";
    const auto image = decoder_image_fixe(lire(dossier / nom));
    ASSERT_TRUE(image);
    const ImageDecodee attendue = reference(dossier / (nom + ".rgba"));
    EXPECT_EQ(image->largeur, attendue.largeur);
    EXPECT_EQ(image->hauteur, attendue.hauteur);
    EXPECT_EQ(image->largeur, o >= 5 ? 20u : 30u);
    EXPECT_LE(essai::ecart_max(*image, attendue), 1);
  }
}

TEST(DecodageDImages, PixelsDesFormatsSansPerte) {
  ORVATH_IMAGES_D_ESSAI(dossier);
  for (const char* nom : {"palette.png", "image.tiff", "fixe.webp"}) {
    SCOPED_TRACE(nom);
    const auto image = decoder_image_fixe(lire(dossier / nom));
    ASSERT_TRUE(image);
    EXPECT_EQ(essai::ecart_max(*image, reference(dossier / (std::string(nom) + ".rgba"))), 0);
  }
  // The palette's transparent entry keeps alpha 0.
  const auto palette = decoder_image_fixe(lire(dossier / "palette.png"));
  EXPECT_EQ(palette->pixels[3], 255);
  EXPECT_EQ(palette->pixels[7], 0);
  // 16-bit grey: each sample v becomes round(v × 255 / 65535).
  const auto seize = decoder_image_fixe(lire(dossier / "seize_bits.png"));
  ASSERT_TRUE(seize);
  for (std::size_t i = 0; i < 16 * 8; ++i) {
    const int v = std::min(static_cast<int>(i) * 4000, 65535);  // Pillow saturates
    const int attendu = static_cast<int>(std::lround(v * 255.0 / 65535.0));
    EXPECT_NEAR(seize->pixels[i * 4], attendu, 1) << i;
    EXPECT_EQ(seize->pixels[i * 4], seize->pixels[i * 4 + 2]);
  }
  // HEIC is lossy: its first quadrant stays red.
  const auto heic = decoder_image_fixe(lire(dossier / "image.heic"));
  ASSERT_TRUE(heic);
  EXPECT_GT(heic->pixels[0], 150);
  EXPECT_LT(heic->pixels[1], 100);
}

TEST(DecodageDImages, AnimationsEtLeursRegles) {
  ORVATH_IMAGES_D_ESSAI(dossier);
  // 1,001 frames: the first 1,000 are kept.
  const auto mille = decoder_octets_image(lire(dossier / "mille_un.gif"));
  ASSERT_TRUE(mille);
  EXPECT_EQ(mille->size(), 1000u);
  // The tenth frame cut short: the nine before it are kept.
  const auto abime = decoder_octets_image(lire(dossier / "dixieme_abime.gif"));
  ASSERT_TRUE(abime);
  EXPECT_EQ(abime->size(), 9u);
  // A still picture through the GIF path is its first frame.
  EXPECT_TRUE(decoder_image_fixe(lire(dossier / "dixieme_abime.gif")));

  // Delays: 10 ms counts 100 ms, 20 ms counts 20 ms.
  const auto delais = decoder_octets_image(lire(dossier / "delais.gif"));
  ASSERT_TRUE(delais);
  ASSERT_EQ(delais->size(), 2u);
  EXPECT_EQ(delais->at(0).delai, (Delai{10, 1}));
  EXPECT_EQ(delais->at(1).delai, (Delai{20, 1}));
  using std::chrono::milliseconds;
  EXPECT_EQ(fins_des_cadres({delais->at(0).delai, delais->at(1).delai}),
            (std::vector<std::chrono::nanoseconds>{milliseconds(100), milliseconds(120)}));

  // Animated WebP: three frames with their colours and delays.
  const auto webp = decoder_octets_image(lire(dossier / "anime.webp"));
  ASSERT_TRUE(webp);
  ASSERT_EQ(webp->size(), 3u);
  const std::uint8_t couleurs[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(webp->at(i).pixels[0], couleurs[i][0]);
    EXPECT_EQ(webp->at(i).pixels[1], couleurs[i][1]);
    EXPECT_EQ(webp->at(i).pixels[2], couleurs[i][2]);
  }
  EXPECT_EQ(webp->at(0).delai.numerateur, 40u);
  EXPECT_EQ(webp->at(1).delai.numerateur, 10u);
  EXPECT_EQ(webp->at(2).delai.numerateur, 70u);

  const auto animee = charger_image_animee(SourceImage::fichier(dossier / "anime.webp"));
  ASSERT_EQ(animee->images.size(), 3u);
  EXPECT_EQ(animee->fins, (std::vector<std::chrono::nanoseconds>{milliseconds(40), milliseconds(140), milliseconds(210)}));
  // Blue-green-red-alpha for the renderer: the red frame's first byte is blue.
  EXPECT_EQ(animee->images[0]->octets()[0], 0);
  EXPECT_EQ(animee->images[0]->octets()[2], 255);
}

TEST(DecodageDImages, OrientationDUnCadre) {
  // A 3 × 2 picture whose pixels are numbered 0 to 5 in their first byte.
  ImageDecodee base;
  base.largeur = 3;
  base.hauteur = 2;
  for (std::uint8_t i = 0; i < 6; ++i) base.pixels.insert(base.pixels.end(), {i, 0, 0, 255});
  const struct {
    int orientation;
    std::uint32_t largeur;
    std::vector<std::uint8_t> ordre;
  } cas[] = {
      {1, 3, {0, 1, 2, 3, 4, 5}}, {2, 3, {2, 1, 0, 5, 4, 3}}, {3, 3, {5, 4, 3, 2, 1, 0}},
      {4, 3, {3, 4, 5, 0, 1, 2}}, {5, 2, {0, 3, 1, 4, 2, 5}}, {6, 2, {3, 0, 4, 1, 5, 2}},
      {7, 2, {5, 2, 4, 1, 3, 0}}, {8, 2, {2, 5, 1, 4, 0, 3}}, {9, 3, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.orientation);
    ImageDecodee image = base;
    orienter(image, c.orientation);
    EXPECT_EQ(image.largeur, c.largeur);
    std::vector<std::uint8_t> ordre;
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) ordre.push_back(image.pixels[i]);
    EXPECT_EQ(ordre, c.ordre);
  }
}

}  // namespace
}  // namespace orvath::bureau::medias
