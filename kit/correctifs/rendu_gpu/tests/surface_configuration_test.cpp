// Choosing a surface's format, alpha modes, size and present mode from what
// a (fake) adapter's surface offers.

#include "kit/correctifs/rendu_gpu/surface_configuration.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cadriciel/gpu/factice/instance_factice.hpp"
#include "kit/correctifs/rendu_gpu/tests/capture_journal.hpp"

namespace orvath::kit::rendu_gpu {
namespace {

using F = gpu::FormatTexture;
using A = gpu::ModeAlpha;
using P = gpu::ModePresentation;

struct Montage {
  explicit Montage(gpu::CapacitesSurface capacites) {
    gpu::factice::ReglagesAdaptateur r;
    r.description.nom = "Factice";
    r.capacites = std::move(capacites);
    instance = std::make_unique<gpu::factice::InstanceFactice>(std::vector{r});
    surface = instance->creer_surface(gpu::PoigneeXcb{}).value();
  }
  std::expected<SurfaceChoice, ErreurRendu> choisir(SurfaceRequest requete, std::uint32_t max = 8192) {
    gpu::Limites limites;
    limites.max_texture_dimension_2d = max;
    auto& a = *instance->liste[0];
    return choose_surface_configuration(*surface, a, a.description(), limites, requete);
  }
  std::unique_ptr<gpu::factice::InstanceFactice> instance;
  std::shared_ptr<gpu::Surface> surface;
};

TEST(ChoixDuFormat, PrefereBgraPuisRgbaPuisUnFormatNonSrgb) {
  struct Cas {
    std::vector<F> offerts;
    F attendu;
  };
  const Cas cas[] = {
      {{F::rgba8_unorm, F::bgra8_unorm}, F::bgra8_unorm},
      {{F::rgba8_unorm_srgb, F::rgba8_unorm}, F::rgba8_unorm},
      {{F::bgra8_unorm_srgb, F::rgba16_float}, F::rgba16_float},
      {{F::bc7_rgba_unorm_srgb, F::etc2_rgb8a1_unorm_srgb, F::astc_4x4_unorm_srgb, F::rgb10a2_unorm},
       F::rgb10a2_unorm},
      // Only sRGB variants: the first listed.
      {{F::bgra8_unorm_srgb, F::rgba8_unorm_srgb}, F::bgra8_unorm_srgb},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(choose_surface_format(c.offerts), c.attendu) << gpu::nom_format(c.offerts.front());
  }
  EXPECT_EQ(choose_surface_format({}), std::nullopt);
}

TEST(ChoixDuModeAlpha, PrefereLeModeDemandePuisHeritePuisLePremier) {
  gpu::DescriptionAdaptateur d;
  d.nom = "Factice";
  struct Cas {
    std::vector<A> offerts;
    A prefere;
    A attendu;
  };
  const Cas cas[] = {
      {{A::opaque, A::herite}, A::premultiplie, A::herite},   // what Xvfb offers
      {{A::opaque, A::herite}, A::opaque, A::opaque},
      {{A::opaque, A::premultiplie}, A::premultiplie, A::premultiplie},
      {{A::postmultiplie, A::opaque}, A::premultiplie, A::postmultiplie},
  };
  for (const auto& c : cas) EXPECT_EQ(choose_alpha_mode(c.offerts, c.prefere, d).value(), c.attendu);
  auto erreur = choose_alpha_mode({}, A::opaque, d);
  ASSERT_FALSE(erreur.has_value());
  EXPECT_EQ(erreur.error().message, "Surface reports no supported alpha modes for adapter Factice");
}

TEST(ChoixDeConfiguration, SurfaceSansFormatEchoue) {
  Montage m({{}, {P::fifo}, {A::opaque}});
  auto choix = m.choisir({std::nullopt, 100, 100, false});
  ASSERT_FALSE(choix.has_value());
  EXPECT_EQ(choix.error().message, "Surface reports no supported texture formats for adapter Factice");
}

TEST(ChoixDeConfiguration, XvfbDonneHeritePourTransparentEtOpaquePourOpaque) {
  Montage m({{F::bgra8_unorm}, {P::fifo}, {A::opaque, A::herite}});
  auto transparent = m.choisir({std::nullopt, 640, 480, true}).value();
  EXPECT_EQ(transparent.transparent_alpha_mode, A::herite);
  EXPECT_EQ(transparent.opaque_alpha_mode, A::opaque);
  EXPECT_EQ(transparent.configuration.mode_alpha, A::herite);
  auto opaque = m.choisir({std::nullopt, 640, 480, false}).value();
  EXPECT_EQ(opaque.configuration.mode_alpha, A::opaque);
  EXPECT_EQ(opaque.configuration.format, F::bgra8_unorm);
  EXPECT_EQ(opaque.configuration.usage, gpu::usage_texture::attachement_rendu);
  EXPECT_EQ(opaque.configuration.latence_max, 2u);
  EXPECT_TRUE(opaque.configuration.formats_vues.empty());
}

TEST(ChoixDeConfiguration, TailleBorneeAuMaximumEtAuMoinsUnPixel) {
  Montage m({{F::bgra8_unorm}, {P::fifo}, {A::opaque}});
  {
    essai::CaptureJournal capture;
    auto c = m.choisir({std::nullopt, 0, 0, false}).value();
    EXPECT_EQ(c.configuration.largeur, 1u);
    EXPECT_EQ(c.configuration.hauteur, 1u);
    EXPECT_TRUE(capture.messages().empty());
  }
  essai::CaptureJournal capture;
  auto c = m.choisir({std::nullopt, 20000, 600, false}, 16384).value();
  EXPECT_EQ(c.configuration.largeur, 16384u);
  EXPECT_EQ(c.configuration.hauteur, 600u);
  EXPECT_THAT(capture.lignes(),
              testing::ElementsAre(testing::Pair(
                  spdlog::level::warn,
                  "Requested surface size (20000, 600) exceeds maximum texture dimension 16384. Clamping to "
                  "(16384, 600). Window content may not fill the entire window.")));
}

TEST(ChoixDeConfiguration, ModeDePresentationDemandeSeulementSOffert) {
  Montage m({{F::bgra8_unorm}, {P::fifo, P::immediat}, {A::opaque}});
  struct Cas {
    std::optional<P> demande;
    P attendu;
  };
  const Cas cas[] = {{std::nullopt, P::fifo}, {P::immediat, P::immediat}, {P::boite_aux_lettres, P::fifo}};
  for (const auto& c : cas) {
    EXPECT_EQ(m.choisir({c.demande, 10, 10, false}).value().configuration.mode_presentation, c.attendu);
  }
}

}  // namespace
}  // namespace orvath::kit::rendu_gpu
