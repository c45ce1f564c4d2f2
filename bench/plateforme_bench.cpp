// The GUI thread's event loop: how fast another thread's task reaches it
// (the wake-up), and what a timer costs.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "cadriciel/plateforme/boucle.hpp"

namespace {

using orvath::cadriciel::plateforme::Boucle;

// From publishing on one thread to the task running on the loop's thread,
// the loop being asleep in its wait.
void reveil(benchmark::State& etat) {
  auto boucle = Boucle::creer().value();
  std::thread fil([&] { boucle->executer(); });
  std::atomic<std::int64_t> arrivee{0};
  for (auto _ : etat) {
    // Let the loop fall asleep in its wait first.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    arrivee.store(0, std::memory_order_relaxed);
    const auto depart = std::chrono::steady_clock::now();
    boucle->publier([&] {
      arrivee.store(std::chrono::steady_clock::now().time_since_epoch().count(), std::memory_order_release);
    });
    std::int64_t t;
    while ((t = arrivee.load(std::memory_order_acquire)) == 0) {
    }
    const auto duree = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(t)) - depart;
    etat.SetIterationTime(std::chrono::duration<double>(duree).count());
  }
  boucle->arreter();
  fil.join();
  etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(reveil)->Name("boucle/reveil/orvath")->UseManualTime();

// Setting 1,000 timers at spread deadlines and firing them all.
void minuteries(benchmark::State& etat) {
  auto maintenant = std::chrono::steady_clock::time_point{};
  auto boucle = Boucle::creer([&] { return maintenant; }).value();
  int parties = 0;
  for (auto _ : etat) {
    for (int i = 0; i < 1000; ++i)
      boucle->minuterie(std::chrono::microseconds((i * 7919) % 1000), [&] { ++parties; });
    maintenant += std::chrono::milliseconds(1);
    boucle->tourner_sans_attendre();
  }
  benchmark::DoNotOptimize(parties);
  etat.SetItemsProcessed(etat.iterations() * 1000);
}
BENCHMARK(minuteries)->Name("boucle/minuteries/orvath");

}  // namespace
BENCHMARK_MAIN();
