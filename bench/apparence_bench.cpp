// The appearance pictures drawn on the CPU: a 480 × 480 decoration frame and
// a 1200 × 160 plate frame by our cairo renderer beside librlottie drawing
// the same file in the same run (goal: under 2 ms each, within 1.5× of
// librlottie), and a mascot cache miss at 240 px, SVG built and rasterised
// (goal: under 3 ms). The machine's load is printed beside the figures.
#include <benchmark/benchmark.h>
#include <rlottie_capi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "bureau/apparence/lottie/rendu.hpp"
#include "bureau/composants/zerval/figure.hpp"
#include "bureau/hote/animation_embarquee.hpp"

namespace {

using namespace orvath;

struct Cas {
  const char* dossier;
  const char* nom;
  std::uint32_t l, h;
};
constexpr Cas decoration{"decorations", "voile-d-aurore", 480, 480};
constexpr Cas plaque{"plaques", "houle", 1200, 160};

void nous(benchmark::State& etat, Cas c) {
  const auto anim = bureau::charger_animation(c.dossier, c.nom);
  float image = 0;
  for (auto _ : etat) {
    auto p = apparence::lottie::PixmapLottie::vides(c.l, c.h);
    apparence::lottie::rendre_image_lottie(*anim, std::string_view(c.dossier) == "plaques", p, image, 1);
    benchmark::DoNotOptimize(p.octets.data());
    image = image >= 119 ? 0 : image + 1;
  }
}

void rlottie(benchmark::State& etat, Cas c) {
  const std::string texte(*bureau::fichier_d_apparence(fmt::format("{}/{}.json", c.dossier, c.nom)));
  Lottie_Animation* a = lottie_animation_from_data(texte.c_str(), fmt::format("banc-{}", c.nom).c_str(), "");
  std::vector<std::uint32_t> tampon(std::size_t{c.l} * c.h);
  std::size_t image = 0;
  for (auto _ : etat) {
    std::fill(tampon.begin(), tampon.end(), 0);
    lottie_animation_render(a, image, tampon.data(), c.l, c.h, c.l * 4);
    benchmark::DoNotOptimize(tampon.data());
    image = (image + 1) % 120;
  }
  lottie_animation_destroy(a);
}

void mascotte_absente_du_cache(benchmark::State& etat) {
  using namespace composants::zerval;
  int a = 0;
  for (auto _ : etat) {
    const auto svg = svg_zerval(Saison::Ete, static_cast<Attitude>(a % 7), false, 240);
    auto pixels = composants::rasteriser_svg_en_couleur(svg, 200, 205);
    benchmark::DoNotOptimize(composants::image_de_rendu(*pixels));
    ++a;
  }
}

BENCHMARK_CAPTURE(nous, decoration_480, decoration)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rlottie, decoration_480, decoration)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(nous, plaque_1200x160, plaque)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rlottie, plaque_1200x160, plaque)->Unit(benchmark::kMillisecond);
BENCHMARK(mascotte_absente_du_cache)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    char ligne[128] = {};
    if (std::fgets(ligne, sizeof ligne, f)) std::printf("charge de la machine : %s", ligne);
    std::fclose(f);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    char ligne[128] = {};
    if (std::fgets(ligne, sizeof ligne, f)) std::printf("charge de la machine : %s", ligne);
    std::fclose(f);
  }
}
