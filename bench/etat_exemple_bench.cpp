// The sample state built whole, as "orvath --exemple" builds it at its
// start: fourteen conversations, two communities, the private
// conversations, notes, settings. The portraits are painted once a process
// and kept: "premiere_ms" is the first build of the process (the faces
// painted then), the measured builds reuse them. Goal: 30 ms.

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>

#include "bench/charge.hpp"
#include "bureau/exemple/construire_etat_exemple.hpp"
#include "bureau/exemple/personnes.hpp"
#include "bureau/exemple/png_en_memoire.hpp"

namespace {

// The process's first build, timed once (the benchmark runs its function
// more than once).
double premiere_construction() {
  static const double duree = [] {
    const auto debut = std::chrono::steady_clock::now();
    auto premier = orvath::bureau::exemple::construire_etat_exemple(1800000000);
    benchmark::DoNotOptimize(premier);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
  }();
  return duree;
}

void construire(benchmark::State& etat) {
  const double premiere = premiere_construction();
  for (auto _ : etat) {
    auto e = orvath::bureau::exemple::construire_etat_exemple(1800000000);
    benchmark::DoNotOptimize(e);
  }
  etat.counters["premiere_ms"] = premiere;
  etat.counters["charge"] = charge();
}
BENCHMARK(construire)->Name("exemple/etat/construire")->Unit(benchmark::kMillisecond);

// One face painted and encoded, what each first name of the cast costs the
// first build.
void peindre_un_visage(benchmark::State& etat) {
  using namespace orvath::bureau::exemple;
  for (auto _ : etat) {
    auto pixels = pixels_du_portrait("Odile");
    auto png = png_en_memoire(cote_du_portrait, cote_du_portrait, *pixels);
    benchmark::DoNotOptimize(png);
  }
  etat.counters["charge"] = charge();
}
BENCHMARK(peindre_un_visage)->Name("exemple/visage/peindre")->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
