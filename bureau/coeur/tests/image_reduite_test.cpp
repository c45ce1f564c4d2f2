// Image shrinking against Pillow (Debian's python3-pil): the Lanczos
// reduction of a detailed 4000 × 3000 picture within 40 dB of Pillow's,
// from PNG and from JPEG; the sizes of a reduction and of a square
// thumbnail; the quality fallback; pictures turned by their orientation;
// and images over the decoders' limits refused from their header, before
// any allocation.

#include "bureau/coeur/image_reduite.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "bureau/medias/decodage.hpp"
#include "bureau/processus.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::bureau::images {
namespace {

using Octets = std::vector<std::uint8_t>;

// A picture with gradients and fine detail in every channel.
Image motif(std::uint32_t largeur, std::uint32_t hauteur) {
  Image i{largeur, hauteur, 3, {}};
  i.pixels.resize(std::size_t{largeur} * hauteur * 3);
  for (std::uint32_t y = 0; y < hauteur; ++y) {
    for (std::uint32_t x = 0; x < largeur; ++x) {
      std::uint8_t* p = &i.pixels[(std::size_t{y} * largeur + x) * 3];
      p[0] = static_cast<std::uint8_t>(x * 255 / std::max<std::uint32_t>(largeur - 1, 1));
      p[1] = static_cast<std::uint8_t>(y * 255 / std::max<std::uint32_t>(hauteur - 1, 1));
      p[2] = static_cast<std::uint8_t>(127.5 + 127.0 * std::sin(x / 7.0) * std::cos(y / 11.0));
    }
  }
  return i;
}

double psnr(const Image& a, const Image& b) {
  EXPECT_EQ(a.largeur, b.largeur);
  EXPECT_EQ(a.hauteur, b.hauteur);
  if (a.largeur != b.largeur || a.hauteur != b.hauteur) return 0;
  double somme = 0;
  std::size_t n = 0;
  for (std::size_t p = 0; p < std::size_t{a.largeur} * a.hauteur; ++p) {
    for (int c = 0; c < 3; ++c) {
      const double d = double(a.pixels[p * a.canaux + c]) - double(b.pixels[p * b.canaux + c]);
      somme += d * d;
      ++n;
    }
  }
  if (somme == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 / (somme / double(n)));
}

class ContrePillow : public ::testing::Test {
 protected:
  void SetUp() override {
    auto essai = executer_processus({python, {"-c", "import PIL"}, std::nullopt, true});
    if (!essai || !essai->termine || essai->statut != 0) {
      ORVATH_ABSENT() << "Pillow (python3-pil) manque : scripts/installer-dependances";
    }
  }
  void ecrire(const std::filesystem::path& chemin, const Octets& o) {
    essai::ecrire_fichier(chemin, std::string_view(reinterpret_cast<const char*>(o.data()), o.size()));
  }
  Octets lire(const std::filesystem::path& chemin) {
    const std::string s = essai::lire_fichier(chemin);
    return Octets(s.begin(), s.end());
  }
  // Pillow's LANCZOS resize of `source` to `l` × `h`, then the crop box
  // when given, saved as PNG and decoded here.
  Image pillow(const std::filesystem::path& source, std::uint32_t l, std::uint32_t h, std::string boite = "None") {
    const auto sortie = dossier / "pillow.png";
    const std::string script =
        "import sys\nfrom PIL import Image\n"
        "im = Image.open(sys.argv[1]).convert('RGB').resize((int(sys.argv[3]), int(sys.argv[4])), Image.LANCZOS)\n"
        "b = " + boite + "\n"
        "im = im.crop(b) if b else im\n"
        "im.save(sys.argv[2])\n";
    auto r = executer_processus(
        {python, {"-c", script, source.string(), sortie.string(), std::to_string(l), std::to_string(h)}, std::nullopt,
         true});
    EXPECT_TRUE(r && r->termine && r->statut == 0) << (r ? r->erreurs : "python3");
    auto image = decoder(lire(sortie));
    EXPECT_TRUE(image);
    return image.value_or(Image{});
  }

  const std::string python = "/usr/bin/python3";
  essai::DossierTemporaire dossier;
};

TEST_F(ContrePillow, UneReductionA1600DUnePhotoDe4000Sur3000) {
  const Image source = motif(4000, 3000);
  const auto png = encoder_png(source);
  const auto jpeg = encoder_jpeg(source, 92);
  ASSERT_TRUE(png && jpeg);
  ecrire(dossier / "source.png", *png);
  ecrire(dossier / "source.jpg", *jpeg);
  for (const char* nom : {"source.png", "source.jpg"}) {
    const Octets octets = lire(dossier / nom);
    const auto ours = reduire_en_png(octets, 1600);
    ASSERT_TRUE(ours) << nom;
    const auto decodee = decoder(*ours);
    ASSERT_TRUE(decodee);
    EXPECT_EQ(decodee->largeur, 1600u);
    EXPECT_EQ(decodee->hauteur, 1200u);
    const double d = psnr(*decodee, pillow(dossier / nom, 1600, 1200));
    EXPECT_GE(d, 40.0) << nom;
    RecordProperty(std::string("psnr_") + nom, std::to_string(d));
  }
  const double qualites[] = {0.8};
  const auto photo = reduire_en_jpeg(lire(dossier / "source.jpg"), 1600, qualites, 10'000'000);
  ASSERT_TRUE(photo);
  const auto d = decoder(*photo);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->largeur, 1600u);
  EXPECT_EQ(d->hauteur, 1200u);
  EXPECT_EQ(d->canaux, 3u);
}

TEST_F(ContrePillow, VignetteCarreeDuCentre) {
  const Image source = motif(400, 200);
  const auto png = encoder_png(source);
  ASSERT_TRUE(png);
  ecrire(dossier / "large.png", *png);
  // 400 × 200 at side 256: scaled to 512 × 256, the centre square kept.
  const Image reference = pillow(dossier / "large.png", 512, 256, "(128, 0, 384, 256)");
  const Image nous = rogner_au_centre(redimensionner(*decoder(*png), 512, 256), 256);
  EXPECT_GE(psnr(nous, reference), 40.0);
  const auto vignette = vignette_carree(*png, 256, 1'000'000);
  ASSERT_TRUE(vignette);
  const auto decodee = decoder(*vignette);
  ASSERT_TRUE(decodee);
  EXPECT_EQ(decodee->largeur, 256u);
  EXPECT_EQ(decodee->hauteur, 256u);
  EXPECT_GE(psnr(*decodee, reference), 25.0) << "JPEG at quality 80 of the same square";
  EXPECT_EQ(vignette_carree(*png, 256, 100), std::nullopt) << "even quality 30 is larger";
}

// A phone's portrait photo: stored 60 × 20 with EXIF orientation 6 (turn
// a quarter clockwise). The JPEG written has no orientation of its own, so
// the shrinking must turn it: 20 × 60, the stored left column on top.
TEST_F(ContrePillow, UnePhotoEstTourneeSelonSonOrientation) {
  const auto source = dossier / "portrait.jpg";
  const std::string script =
      "import sys\nfrom PIL import Image\n"
      "im = Image.new('RGB', (60, 20), (0, 0, 255))\n"
      "im.paste((255, 0, 0), (0, 0, 10, 20))\n"
      "exif = Image.Exif()\nexif[0x0112] = 6\n"
      "im.save(sys.argv[1], quality=95, exif=exif.tobytes())\n";
  auto r = executer_processus({python, {"-c", script, source.string()}, std::nullopt, true});
  ASSERT_TRUE(r && r->termine && r->statut == 0) << (r ? r->erreurs : "python3");
  const Octets octets = lire(source);
  for (const bool png : {false, true}) {
    const double q[] = {0.9};
    const auto sortie = png ? reduire_en_png(octets, 1000) : reduire_en_jpeg(octets, 1000, q, 1'000'000);
    ASSERT_TRUE(sortie);
    const auto image = decoder(*sortie);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->largeur, 20u) << png;
    ASSERT_EQ(image->hauteur, 60u) << png;
    const std::uint8_t* haut = &image->pixels[(2 * 20 + 10) * image->canaux];
    const std::uint8_t* bas = &image->pixels[(57 * 20 + 10) * image->canaux];
    EXPECT_GT(haut[0], 200) << "the red stripe on top";
    EXPECT_LT(haut[2], 60);
    EXPECT_GT(bas[2], 200) << "blue below";
  }
}

TEST(ImageReduite, TaillesEtQualites) {
  struct Cas {
    Dimensions avant;
    std::uint32_t cote;
    Dimensions apres;
  };
  const Cas cas[] = {
      {{4000, 3000}, 1600, {1600, 1200}},
      {{3000, 4000}, 1600, {1200, 1600}},
      {{1600, 900}, 1600, {1600, 900}},
      {{800, 600}, 1600, {800, 600}},
      {{10000, 3}, 1000, {1000, 1}},  // 0.3 rounds to 0: at least 1
      {{1001, 1000}, 2, {2, 2}},
  };
  for (const Cas& c : cas) {
    const Dimensions d = taille_reduite(c.avant, c.cote);
    EXPECT_EQ(d.largeur, c.apres.largeur) << c.avant.largeur << "×" << c.avant.hauteur;
    EXPECT_EQ(d.hauteur, c.apres.hauteur) << c.avant.largeur << "×" << c.avant.hauteur;
  }

  const auto png = encoder_png(motif(300, 200));
  ASSERT_TRUE(png);
  const auto haute = encoder_jpeg(*decoder(*png), 95);
  const auto basse = encoder_jpeg(*decoder(*png), 30);
  ASSERT_TRUE(haute && basse);
  ASSERT_LT(basse->size(), haute->size());
  const double qualites[] = {0.95, 0.3};
  // The first within the limit; else the last, whatever its size.
  EXPECT_EQ(reduire_en_jpeg(*png, 1000, qualites, haute->size())->size(), haute->size());
  EXPECT_EQ(reduire_en_jpeg(*png, 1000, qualites, haute->size() - 1)->size(), basse->size());
  EXPECT_EQ(reduire_en_jpeg(*png, 1000, qualites, 10)->size(), basse->size());
  const double hors_bornes[] = {7.0};  // × 100 clamped to 100
  EXPECT_EQ(reduire_en_jpeg(*png, 1000, hors_bornes, 10)->size(), encoder_jpeg(*decoder(*png), 100)->size());
  EXPECT_EQ(reduire_en_jpeg(*png, 1000, {}, 10)->size(), encoder_jpeg(*decoder(*png), 80)->size());

  const Octets pas_une_image = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  EXPECT_EQ(reduire_en_jpeg(pas_une_image, 100, qualites, 100), std::nullopt);
  Octets tronquee(png->begin(), png->begin() + static_cast<std::ptrdiff_t>(png->size() / 2));
  EXPECT_EQ(reduire_en_png(tronquee, 100), std::nullopt);
  Octets jpeg_tronque(haute->begin(), haute->begin() + 200);
  EXPECT_EQ(decoder(jpeg_tronque), std::nullopt);
}

// The smallest PNG that claims `l` × `h`: the signature, its IHDR with a
// valid CRC, one tiny IDAT and IEND.
Octets png_qui_annonce(std::uint32_t l, std::uint32_t h) {
  Octets o = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const auto morceau = [&](const char* type, Octets donnees) {
    const std::uint32_t n = static_cast<std::uint32_t>(donnees.size());
    for (int i = 3; i >= 0; --i) o.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    Octets corps(type, type + 4);
    corps.insert(corps.end(), donnees.begin(), donnees.end());
    o.insert(o.end(), corps.begin(), corps.end());
    const std::uint32_t crc = static_cast<std::uint32_t>(::crc32(0, corps.data(), static_cast<uInt>(corps.size())));
    for (int i = 3; i >= 0; --i) o.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  };
  Octets ihdr;
  for (std::uint32_t v : {l, h}) {
    for (int i = 3; i >= 0; --i) ihdr.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  morceau("IHDR", ihdr);
  morceau("IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  morceau("IEND", {});
  return o;
}

// A JPEG start with a baseline frame header that claims `l` × `h` and
// the scan header that ends the header reading.
Octets jpeg_qui_annonce(std::uint32_t l, std::uint32_t h) {
  return {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h),
          static_cast<std::uint8_t>(l >> 8), static_cast<std::uint8_t>(l), 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01,
          0x03, 0x11, 0x01, 0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F,
          0x00, 0xFF, 0xD9};
}

TEST(ImageReduite, LesBombesSontRefuseesSansAllouer) {
  // The decoders' limits: sides up to 12,000 and 50 million pixels.
  const Octets bombes[] = {png_qui_annonce(60000, 60000), jpeg_qui_annonce(60000, 60000),
                           png_qui_annonce(12001, 10), png_qui_annonce(8000, 6251)};
  for (std::size_t i = 0; i < std::size(bombes); ++i) {
    EXPECT_EQ(medias::decoder_image_fixe(bombes[i]).error(), medias::ErreurImage::TropGrande) << i;
  }

#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "la limite d'espace d'adressage ne se pose pas sous AddressSanitizer";
#else
  // In a child whose address space can grow by 256 MiB at most: any
  // attempt to allocate the claimed pixels (14 GB) would fail there.
  const pid_t enfant = ::fork();
  ASSERT_GE(enfant, 0);
  if (enfant == 0) {
    std::ifstream statm("/proc/self/statm");
    std::uint64_t pages = 0;
    statm >> pages;
    const rlim_t limite = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (256u << 20);
    const rlimit r{limite, limite};
    if (::setrlimit(RLIMIT_AS, &r) != 0) ::_exit(5);
    try {
      const double q[] = {0.8};
      for (const Octets& b : bombes) {
        if (decoder(b) || reduire_en_jpeg(b, 1600, q, 1000) || vignette_carree(b, 256, 1000) ||
            reduire_en_png(b, 100)) {
          ::_exit(3);
        }
      }
    } catch (...) {
      ::_exit(4);
    }
    ::_exit(0);
  }
  int statut = 0;
  ASSERT_EQ(::waitpid(enfant, &statut, 0), enfant);
  ASSERT_TRUE(WIFEXITED(statut)) << "l'enfant est mort d'un signal";
  EXPECT_EQ(WEXITSTATUS(statut), 0) << "3 : une bombe décodée ; 4 : une allocation a échoué";
#endif
}

}  // namespace
}  // namespace orvath::bureau::images
