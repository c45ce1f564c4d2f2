// The renderer on the machine's Vulkan device (lavapipe without a GPU):
// frames of 10,000 quads and 2,000 glyph sprites at 1280×800, whole frames
// (submitted and finished) and the CPU time to prepare and submit one.

#include <benchmark/benchmark.h>

#include <random>

#include "cadriciel/gpu/vulkan/instance_vulkan.hpp"
#include "kit/correctifs/rendu_gpu/gpu_renderer.hpp"
#include "kit/correctifs/rendu_gpu/peripherique_gpu.hpp"

namespace {

using namespace orvath::kit::rendu_gpu;
namespace gpu = orvath::cadriciel::gpu;

constexpr std::uint32_t largeur = 1280, hauteur = 800;

struct Banc {
  std::shared_ptr<GpuContext> contexte;
  std::shared_ptr<SpriteAtlas> atlas;
  std::unique_ptr<GpuResources> ressources;
  std::shared_ptr<gpu::VueTexture> cible;
  Scene scene;
  std::string erreur;

  Banc() {
    auto instance = gpu::creer_instance_vulkan({});
    if (!instance || (*instance)->adaptateurs().empty()) {
      erreur = "pas d'adaptateur Vulkan";
      return;
    }
    auto adaptateur = (*instance)->adaptateurs().front();
    gpu::DescripteurAppareil d;
    d.etiquette = "banc";
    d.limites = requested_limits(adaptateur->limites());
    d.fonctionnalites = adaptateur->fonctionnalites();
    auto appareil = adaptateur->demander_appareil(d);
    if (!appareil) {
      erreur = appareil.error().texte;
      return;
    }
    contexte = std::make_shared<GpuContext>();
    contexte->instance = *instance;
    contexte->adapter = adaptateur;
    contexte->device = *appareil;
    contexte->queue = (*appareil)->file();
    contexte->health = std::make_shared<GpuHealth>();
    atlas = std::make_shared<SpriteAtlas>(std::make_shared<PeripheriqueGpu>(contexte->device, contexte->queue),
                                          FormatDeTexture::bgra8_unorm, 4096);
    ressources = create_gpu_resources(*contexte, nullptr, gpu::FormatTexture::bgra8_unorm, gpu::ModeAlpha::opaque,
                                      atlas);
    cible = contexte->device
                ->creer_texture({"cible", {largeur, hauteur, 1}, 1, 1, gpu::FormatTexture::bgra8_unorm,
                                 gpu::usage_texture::attachement_rendu})
                ->creer_vue();
    construire_scene();
  }

  void construire_scene() {
    std::mt19937 alea(7);
    auto u = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(alea); };
    const Bounds toile{0, 0, float(largeur), float(hauteur)};
    for (int i = 0; i < 10000; ++i) {
      Quad q;
      q.order = static_cast<std::uint32_t>(i);
      q.bounds = {u(0, largeur - 40), u(0, hauteur - 30), u(8, 40), u(8, 30)};
      q.content_mask = toile;
      q.background.solid = {u(0, 1), 0.7f, 0.5f, u(0.5f, 1)};
      q.border_color = {0, 0, 1, 1};
      if (i % 3 == 0) q.border_widths = {1, 1, 1, 1};
      if (i % 2 == 0) q.corner_radii = {4, 4, 4, 4};
      scene.quads.push_back(q);
    }
    // Glyph tiles: 64 different 10×14 coverages in one monochrome texture.
    std::vector<AtlasTile> tuiles;
    for (std::uint32_t g = 0; g < 64; ++g) {
      GlyphRasterParams p;
      p.glyph_id = g;
      p.font_size = 13;
      auto t = atlas->tile_for_key(SpriteKey{p}, [&]() -> ResultatDeConstruction {
        PixelsDeTuile px;
        px.taille = {10, 14};
        for (int k = 0; k < 140; ++k) px.possedes.push_back(static_cast<std::uint8_t>((k * 37 + g * 11) & 0xff));
        return std::optional<PixelsDeTuile>(std::move(px));
      });
      const auto& s = t.value().value();
      AtlasTile a;
      a.texture_id = {s.texture_id.index, static_cast<std::uint32_t>(s.texture_id.kind)};
      a.tile_id = s.tile_id;
      a.bounds = {s.bounds.x, s.bounds.y, s.bounds.largeur, s.bounds.hauteur};
      tuiles.push_back(a);
    }
    for (int i = 0; i < 2000; ++i) {
      MonochromeSprite m;
      m.tile = tuiles[static_cast<std::size_t>(i) % tuiles.size()];
      m.bounds = {float(20 + (i % 100) * 12), float(20 + (i / 100) * 18), 10, 14};
      m.content_mask = toile;
      m.color = {0, 0, 1, 1};
      scene.monochrome_sprites.push_back(m);
    }
    scene.batches.push_back({PrimitiveKind::quads, 0, 10000, {}});
    scene.batches.push_back({PrimitiveKind::monochrome_sprites, 0, 2000, tuiles[0].texture_id});
  }
};

Banc& banc() {
  static Banc b;
  return b;
}

void image_complete(benchmark::State& state) {
  auto& b = banc();
  if (!b.erreur.empty()) return state.SkipWithError(b.erreur.c_str());
  for (auto _ : state) {
    auto r = render_scene(*b.ressources, b.scene, b.cible, largeur, hauteur, false);
    if (!r) return state.SkipWithError(r.error().chaine().c_str());
    (void)b.contexte->device->attendre();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(image_complete)->Name("rendu/image_1280x800_10000_quads_2000_glyphes/orvath")->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(5);

void preparation(benchmark::State& state) {
  auto& b = banc();
  if (!b.erreur.empty()) return state.SkipWithError(b.erreur.c_str());
  for (auto _ : state) {
    auto r = render_scene(*b.ressources, b.scene, b.cible, largeur, hauteur, false);
    if (!r) return state.SkipWithError(r.error().chaine().c_str());
    state.PauseTiming();
    (void)b.contexte->device->attendre();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations());
}
// Each iteration also waits for the GPU (untimed): a fixed count keeps the run short.
BENCHMARK(preparation)->Name("rendu/preparation_image/orvath")->Unit(benchmark::kMicrosecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
