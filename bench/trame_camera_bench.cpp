// The self view's frame conversion: a 1280 x 720 YUV 4:2:0 camera frame to
// mirrored BGRA pixels on one core, at full size and thinned by 4 (a self
// view shown at 320 pixels).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "bureau/hote/trame_camera.hpp"

namespace {

orvath::bureau::TrameCamera trame_de_camera(std::uint32_t l, std::uint32_t h) {
  orvath::bureau::TrameCamera t;
  t.largeur = l;
  t.hauteur = h;
  std::mt19937 tirage(7);
  auto remplir = [&](std::vector<std::uint8_t>& plan, std::size_t n) {
    plan.resize(n);
    for (auto& o : plan) o = static_cast<std::uint8_t>(tirage());
  };
  remplir(t.y, std::size_t{l} * h);
  remplir(t.u, std::size_t{t.largeur_chroma()} * t.hauteur_chroma());
  remplir(t.v, std::size_t{t.largeur_chroma()} * t.hauteur_chroma());
  return t;
}

void convertir(benchmark::State& etat, std::uint32_t facteur) {
  const auto t = trame_de_camera(1280, 720);
  for (auto _ : etat) {
    auto pixels = orvath::bureau::convertir_trame(t, facteur, true);
    benchmark::DoNotOptimize(pixels.octets.data());
  }
  etat.SetItemsProcessed(etat.iterations());
  etat.SetBytesProcessed(etat.iterations() * static_cast<std::int64_t>(1280 * 720 * 4 /
                                                                       (facteur * facteur)));
}

void BM_trame_1280x720(benchmark::State& etat) { convertir(etat, 1); }
void BM_trame_1280x720_quart(benchmark::State& etat) { convertir(etat, 4); }

}  // namespace

BENCHMARK(BM_trame_1280x720)->Name("trame/convertir_1280x720/orvath");
BENCHMARK(BM_trame_1280x720_quart)->Name("trame/convertir_1280x720_facteur_4/orvath");

BENCHMARK_MAIN();
