// The picture cache and the rasterised pictures: every attitude in every
// look and every reaction at three instants and still, compared exactly with
// the references rasterised by librsvg.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "bureau/composants/image_cairo.hpp"
#include "bureau/composants/zerval/figure.hpp"
#include "bureau/composants/zerval/images.hpp"
#include "cadriciel/gpu/tests/soutien/image_essai.hpp"
#include "tests/soutien/chemins.hpp"

namespace orvath::composants::zerval {
namespace {

namespace essai = cadriciel::gpu::essai;

std::filesystem::path reference(const std::string& nom) {
  return std::filesystem::path(orvath::essais::racine()) / "bureau/composants/tests/references" / (nom + ".png");
}

essai::Image en_rgba(const cadriciel::cadre::ImageDeRendu& image) {
  essai::Image i{image.largeur(), image.hauteur(), image.octets()};
  for (std::size_t p = 0; p < i.rgba.size(); p += 4) std::swap(i.rgba[p], i.rgba[p + 2]);
  return i;
}

TEST(CacheDImages, PartageParCleEtVidageAuDela600) {
  // Another thread: a cache of its own.
  std::thread([] {
    const auto a = dessin_zerval(std::nullopt, Attitude::Repos, false, 24.0f);
    const auto b = dessin_zerval(std::nullopt, Attitude::Repos, false, 24.1f);
    const auto c = dessin_zerval(std::nullopt, Attitude::Repos, false, 24.2f);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(images_en_cache(), 2u);
    EXPECT_EQ(a->largeur(), 20.0f);
    EXPECT_EQ(a->hauteur(), 20.5f);

    int fabriques = 0;
    for (int i = images_en_cache(); i < 600; ++i) {
      image_en_cache("essai-" + std::to_string(i), [&] {
        ++fabriques;
        return PictureAFaire{"<svg/>", 1, 1};
      });
    }
    EXPECT_EQ(images_en_cache(), 600u);
    // The 601st is stored; the next lookup, whatever its key, empties first.
    image_en_cache("essai-601", [] { return PictureAFaire{"<svg/>", 1, 1}; });
    EXPECT_EQ(images_en_cache(), 601u);
    EXPECT_EQ(dessin_zerval(std::nullopt, Attitude::Repos, false, 24.0f)->texte(), a->texte());
    EXPECT_EQ(images_en_cache(), 1u);
    // An element already holding a picture keeps it after the emptying.
    EXPECT_NE(dessin_zerval(std::nullopt, Attitude::Repos, false, 24.0f), a);
    EXPECT_EQ(a->id(), dessin_zerval(std::nullopt, Attitude::Repos, false, 24.0f)->id());
  }).join();
}

TEST(CacheDImages, ReactionsEtTuile) {
  std::thread([] {
    const auto petite = image_de_reaction(reaction::GenreDeReaction::Rire, 24);
    EXPECT_EQ(petite->largeur(), 24);
    const auto grande = image_de_reaction(reaction::GenreDeReaction::Rire, 40);
    // Scale 1.22 under 32 pixels, 1.1 above: the halo's radius says which.
    EXPECT_NE(petite->texte().find(R"~(r="58.56")~"), std::string::npos);
    EXPECT_NE(grande->texte().find(R"~(r="52.8")~"), std::string::npos);
    EXPECT_EQ(images_en_cache(), 2u);
    const auto pl = placement_de_la_tuile_logo(50);
    EXPECT_FLOAT_EQ(pl.taille_de_mascotte, 54);
    EXPECT_NEAR(pl.gauche, 2.5f, 1e-5);
    EXPECT_NEAR(pl.haut, 2.1f, 1e-5);
    EXPECT_FLOAT_EQ(pl.rayon_des_coins, 11.25f);
    const auto fond = fond_de_tuile_logo(24.4f);
    EXPECT_NE(fond->texte().find(R"~(id="lin1")~"), std::string::npos);
    EXPECT_NE(fond->texte().find(R"~(id="rad2")~"), std::string::npos);
    EXPECT_NE(fond->texte().find(R"~(id="lin3")~"), std::string::npos);
    EXPECT_NE(halo_rond(true, 10).find(R"~(stop-opacity="0.32")~"), std::string::npos);
    EXPECT_NE(halo_rond(false, 10).find(R"~(stop-opacity="0.18")~"), std::string::npos);
    EXPECT_EQ(images_en_cache(), 3u);
    // Pixels: the nominal size times the scale.
    const auto px = grande->pixels(2);
    ASSERT_TRUE(px);
    EXPECT_EQ(px->largeur(), 80u);
    EXPECT_EQ(px->format(), cadriciel::cadre::FormatDImage::bgra8);
    EXPECT_EQ(grande->pixels(2), px);
  }).join();
}

TEST(ConversionBgra, DepremultiplieEtArrondit) {
  // B, G, R, A premultiplied → straight, rounding half up.
  const std::vector<std::uint8_t> entree{10, 20, 30, 255, 0, 0, 0, 0, 50, 100, 128, 128, 1, 0, 3, 2, 200, 5, 5, 100};
  const std::vector<std::uint8_t> attendu{10, 20, 30, 255, 0, 0, 0, 0, 100, 199, 255, 128, 128, 0, 255, 2, 255, 13, 13, 100};
  EXPECT_EQ(bgra_droit(entree, 5, 1), attendu);
}

TEST(ImagesDeReference, MascotteDansChaqueSaisonEtAttitude) {
  const std::optional<Saison> saisons[] = {std::nullopt, Saison::Printemps, Saison::Ete, Saison::Automne, Saison::Hiver};
  int comparees = 0;
  for (auto saison : saisons) {
    for (int a = 0; a <= 6; ++a) {
      for (bool parle : {false, true}) {
        if (parle && saison != Saison::Printemps) continue;
        const auto attitude = static_cast<Attitude>(a);
        const auto svg = svg_zerval(saison, attitude, parle, 240);
        const auto pixels = rasteriser_svg_en_couleur(svg, 200, 205);
        ASSERT_TRUE(pixels) << pixels.error();
        const auto image = image_de_rendu(*pixels);
        const std::string nom = fmt::format("zerval-{}-{}{}", saison ? nom_de_saison(*saison) : "Flamme",
                                            nom_d_attitude(attitude), parle ? "-parle" : "");
        EXPECT_TRUE(essai::egale_reference(en_rgba(*image), reference(nom))) << nom;
        ++comparees;
      }
    }
  }
  EXPECT_EQ(comparees, 42);
}

TEST(ImagesDeReference, ReactionsATroisInstantsEtAuRepos) {
  for (int g = 0; g <= 5; ++g) {
    const auto genre = static_cast<reaction::GenreDeReaction>(g);
    struct Instant {
      const char* nom;
      double t, b;
    };
    for (const auto& i : {Instant{"0", 0, 1}, Instant{"0.5", 0.5, 1}, Instant{"1", 1, 1}, Instant{"repos", 0, 0}}) {
      reaction::ParametresDeReaction p{i.t, i.b, 0.25, 1.1, genre};
      const auto pixels = rasteriser_svg_en_couleur(svg_de_reaction(p, 96), 96, 96);
      ASSERT_TRUE(pixels) << pixels.error();
      const std::string nom = fmt::format("reaction-{}-{}", reaction::nom_de_genre(genre), i.nom);
      EXPECT_TRUE(essai::egale_reference(en_rgba(*image_de_rendu(*pixels)), reference(nom))) << nom;
    }
  }
}

}  // namespace
}  // namespace orvath::composants::zerval
