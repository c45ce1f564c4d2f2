// The master thread's cost seen from another thread: how many jobs per
// second it takes in, and how long a request takes to go there and back.
//
// The poster blocks while it waits for answers, so its CPU time says
// little: the throughput is computed here on the wall clock, and the round
// trips also report their median and 99th percentile in microseconds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

#include "coeur/maitre.hpp"

namespace {

using namespace orvath::coeur;

std::shared_ptr<Maitre> lancer_un_maitre() {
  Maitre::Parametres p;
  p.dossier = "/nulle-part";
  p.branchements = std::make_shared<const BranchementsDuMaitre>();
  return Maitre::lancer(std::move(p));
}

// Jobs posted from the benchmark's thread; the time runs until the master
// has run the last of them.
void poste(benchmark::State& state) {
  auto maitre = lancer_un_maitre();
  auto faits = std::make_shared<std::atomic<std::int64_t>>(0);
  std::int64_t postes = 0;
  const auto debut = std::chrono::steady_clock::now();
  for (auto _ : state) {
    maitre->poster([faits](ContexteDuMaitre) { faits->fetch_add(1, std::memory_order_relaxed); });
    ++postes;
  }
  while (faits->load(std::memory_order_relaxed) < postes) {
  }
  const double secondes = std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
  state.counters["items_per_second"] = static_cast<double>(postes) / secondes;
  maitre->arreter_et_joindre();
}
BENCHMARK(poste)->Name("fil/poste/orvath");

void rapporter_les_latences(benchmark::State& state, std::vector<double>& latences) {
  if (latences.empty()) return;
  double total = 0;
  for (double l : latences) total += l;
  state.counters["items_per_second"] = static_cast<double>(latences.size()) / (total / 1e9);
  std::sort(latences.begin(), latences.end());
  state.counters["mediane_us"] = latences[latences.size() / 2] / 1000.0;
  state.counters["p99_us"] = latences[latences.size() * 99 / 100] / 1000.0;
}

// A blocking request to the master thread and its answer.
void aller_retour(benchmark::State& state) {
  auto maitre = lancer_un_maitre();
  std::vector<double> latences;
  latences.reserve(1 << 20);
  for (auto _ : state) {
    const auto debut = std::chrono::steady_clock::now();
    const int reponse = attendre_sur_fil_maitre(*maitre, [](ContexteDuMaitre) -> boost::asio::awaitable<int> {
      co_return 1;
    });
    benchmark::DoNotOptimize(reponse);
    latences.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - debut).count());
  }
  rapporter_les_latences(state, latences);
  maitre->arreter_et_joindre();
}
BENCHMARK(aller_retour)->Name("fil/aller-retour/orvath");

// The same request awaited without blocking, from a runtime of the
// benchmark's thread.
void aller_retour_attendu(benchmark::State& state) {
  auto maitre = lancer_un_maitre();
  std::vector<double> latences;
  latences.reserve(1 << 20);
  boost::asio::io_context contexte(1);
  for (auto _ : state) {
    const auto debut = std::chrono::steady_clock::now();
    int reponse = 0;
    boost::asio::co_spawn(
        contexte,
        sur_fil_maitre(*maitre, [](ContexteDuMaitre) -> boost::asio::awaitable<int> { co_return 1; }),
        [&](std::exception_ptr, int r) { reponse = r; });
    contexte.restart();
    contexte.run();
    benchmark::DoNotOptimize(reponse);
    latences.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - debut).count());
  }
  rapporter_les_latences(state, latences);
  maitre->arreter_et_joindre();
}
BENCHMARK(aller_retour_attendu)->Name("fil/aller-retour-attendu/orvath");

}  // namespace

BENCHMARK_MAIN();
