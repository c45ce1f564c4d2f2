// The kit's theme work: a theme fitted to a ground (goal ≤ 2 ms), each
// readability search (≤ 1 µs), the ground image at 640 × 400 in each finish
// (≤ 4, 8 and 12 ms), and a frame of 100 glass surfaces laid out, painted
// and turned into the renderer's batches (≤ 2 ms of CPU), with the real
// text system and fonts. The atlas writes into memory: only our own work is
// measured.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/contraste.hpp"
#include "kit/correctifs/rendu_gpu/rendu_du_cadre.hpp"
#include "kit/glass.hpp"
#include "kit/ground.hpp"
#include "kit/theme.hpp"

namespace {

using namespace orvath;
namespace cadre = cadriciel::cadre;

kit::PGroundSpec sol_vif() {
  kit::PGroundSpec g = kit::sol_sombre();
  g.name = "ambiance";
  g.stops = {cadre::Couleur::rgb(0x1E1810), cadre::Couleur::rgb(0x5B2A86), cadre::Couleur::rgb(0x2B6CB0),
             cadre::Couleur::rgb(0x13283A)};
  g.tone = kit::PGroundTone::Vivid;
  return g;
}

void BM_DepuisLeSol(benchmark::State& state) {
  const kit::PGroundSpec g = state.range(0) ? sol_vif() : kit::sol_clair();
  for (auto _ : state) benchmark::DoNotOptimize(kit::PTheme::from_ground(g));
}
BENCHMARK(BM_DepuisLeSol)->Arg(0)->Name("theme/from_ground_clair/orvath")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DepuisLeSol)->Arg(1)->Name("theme/from_ground_vif/orvath")->Unit(benchmark::kMicrosecond);

const kit::PTheme& theme_vif() {
  static const kit::PTheme t = kit::PTheme::from_ground(sol_vif());
  return t;
}

// The searches on the built-in light theme (range 0) and on a vivid
// ground of the user's (range 1).
const kit::PTheme& theme_de(std::int64_t n) {
  static const kit::PTheme clair = kit::PTheme::built_in(false);
  return n ? theme_vif() : clair;
}

void BM_TexteLisible(benchmark::State& state) {
  const kit::PTheme& t = theme_de(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(kit::readable_text_color(t));
}
BENCHMARK(BM_TexteLisible)->Arg(0)->Name("theme/readable_text_color_clair/orvath");
BENCHMARK(BM_TexteLisible)->Arg(1)->Name("theme/readable_text_color_vif/orvath");

void BM_TexteSecondaire(benchmark::State& state) {
  const kit::PTheme& t = theme_de(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(kit::secondary_text_color(t));
}
BENCHMARK(BM_TexteSecondaire)->Arg(0)->Name("theme/secondary_text_color_clair/orvath");
BENCHMARK(BM_TexteSecondaire)->Arg(1)->Name("theme/secondary_text_color_vif/orvath");

void BM_TeinteLisible(benchmark::State& state) {
  const kit::PTheme t = kit::PTheme::built_in(false);
  for (auto _ : state) benchmark::DoNotOptimize(kit::readable_tint(t.palette.danger_text, std::nullopt, 0.5f, t));
}
BENCHMARK(BM_TeinteLisible)->Name("theme/readable_tint/orvath");

void BM_LumiereDeSurvol(benchmark::State& state) {
  const kit::PTheme& t = theme_de(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(kit::hover_light_alpha(t));
}
BENCHMARK(BM_LumiereDeSurvol)->Arg(0)->Name("theme/hover_light_alpha_clair/orvath");
BENCHMARK(BM_LumiereDeSurvol)->Arg(1)->Name("theme/hover_light_alpha_vif/orvath");

void BM_Sol(benchmark::State& state) {
  const auto paint = kit::PGroundPaint::du_theme(kit::PTheme::built_in(false));
  const auto finition = static_cast<kit::PFinish>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(kit::rendre_le_sol(paint, finition, {640, 400}));
}
BENCHMARK(BM_Sol)->Arg(0)->Name("sol/640x400_uni/orvath")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sol)->Arg(1)->Name("sol/640x400_givre_profond/orvath")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sol)->Arg(2)->Name("sol/640x400_givre_leger/orvath")->Unit(benchmark::kMillisecond);

class PeripheriqueMuet final : public kit::rendu_gpu::PeripheriqueDAtlas {
 public:
  std::expected<kit::rendu_gpu::PoigneesDeTexture, kit::rendu_gpu::ErreurTexte> creer_texture(
      const kit::rendu_gpu::DescripteurDeTexture&) override {
    return kit::rendu_gpu::PoigneesDeTexture{std::make_shared<int>(0), std::make_shared<int>(0)};
  }
  void ecrire_texture(const kit::rendu_gpu::PoigneesDeTexture&, std::uint32_t, std::uint32_t, std::uint32_t,
                      std::uint32_t, std::span<const std::uint8_t>, std::uint32_t) override {}
};

void BM_CentSurfaces(benchmark::State& state) {
  auto plateforme = cadriciel::plateforme::essai::PlateformeEssai::creer();
  cadre::Application app(**plateforme);
  kit::install_theme(app);
  cadre::CarteDesTouches carte;
  cadre::ArbreDeDispatch dispatch(carte);
  cadre::ContexteDeFenetre cx(dispatch);
  cx.fixer_application(&app);
  auto texte = kit::rendu_gpu::RendererTextSystem::creer({.polices_installees = false, .locale = "fr-FR"});
  auto atlas = std::make_shared<kit::rendu_gpu::SpriteAtlas>(std::make_shared<PeripheriqueMuet>(),
                                                             kit::rendu_gpu::FormatDeTexture::bgra8_unorm, 4096);
  kit::rendu_gpu::TraducteurDeScene traducteur(*texte, atlas);
  const kit::PGlass verres[] = {kit::PGlass::panel(), kit::PGlass::lifted(), kit::PGlass::inset(),
                                kit::PGlass::nested(), kit::PGlass::pane()};
  auto vue = [&] {
    auto page = kit::ground_backdrop(app);
    page->style([](cadre::Style& s) {
      s.largeur = cadre::Dimension::pourcent(100);
      s.hauteur = cadre::Dimension::pourcent(100);
      s.retour = cadre::RetourALaLigne::avec;
    });
    for (int i = 0; i < 100; ++i) {
      auto b = cadre::div();
      b->style([](cadre::Style& s) {
        s.largeur = cadre::Dimension::px(120);
        s.hauteur = cadre::Dimension::px(70);
      });
      page->enfant(kit::surface(std::move(b), verres[i % 5], app, 14));
    }
    return page;
  };
  // The first frame renders the ground images; the following ones find them.
  auto premiere = vue();
  cx.dessiner(*premiere, 1280, 800);
  traducteur.traduire(cx.scene(), 1);
  for (auto _ : state) {
    auto racine = vue();
    cx.dessiner(*racine, 1280, 800);
    benchmark::DoNotOptimize(traducteur.traduire(cx.scene(), 1));
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_CentSurfaces)->Name("verre/100_surfaces_vers_la_scene/orvath")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
