// The thread view's rows: a rebuild of 6,000 messages with the changed
// range found against the previous rows (goal 5 ms), and the rebuild after
// 20 arrivals at the bottom (goal 1 ms per reload).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bureau/ecrans/fil/lignes_du_fil.hpp"

namespace {

using namespace orvath;
using ecrans::fil::Calendrier;
using ecrans::fil::EtatDesLignes;

const Calendrier calendrier{1'797'595'200, [](std::int64_t) -> std::int64_t { return 3600; }};

// Messages of three authors, a few minutes apart over several days.
std::vector<bureau::LigneDeFil> messages(std::size_t n) {
  std::vector<bureau::LigneDeFil> liste(n);
  const char* auteurs[] = {"Nina", "Paul", "Léa"};
  for (std::size_t i = 0; i < n; ++i) {
    auto& m = liste[i];
    m.poignee = i + 1;
    m.auteur = auteurs[(i / 3) % 3];
    m.date = calendrier.maintenant - static_cast<std::int64_t>(n - i) * 170;
    m.contenu = bureau::ContenuTexte{"Un message de longueur ordinaire, numéro " + std::to_string(i)};
  }
  return liste;
}

EtatDesLignes etat(const std::vector<bureau::LigneDeFil>& liste) {
  return {bureau::CleDeFil::conversation(1), {}, false, liste, std::nullopt, {}};
}

void BM_SixMilleMessages(benchmark::State& state) {
  const auto liste = messages(6000);
  const auto anciennes = ecrans::fil::construire_lignes(etat(liste), calendrier);
  for (auto _ : state) {
    auto lignes = ecrans::fil::construire_lignes(etat(liste), calendrier);
    benchmark::DoNotOptimize(ecrans::fil::raccord_des_lignes(anciennes, lignes));
  }
}
BENCHMARK(BM_SixMilleMessages)->Unit(benchmark::kMillisecond);

void BM_VingtArrivees(benchmark::State& state) {
  auto liste = messages(220);
  const std::vector<bureau::LigneDeFil> avant(liste.begin(), liste.end() - 20);
  const auto anciennes = ecrans::fil::construire_lignes(etat(avant), calendrier);
  for (auto _ : state) {
    auto lignes = ecrans::fil::construire_lignes(etat(liste), calendrier);
    benchmark::DoNotOptimize(ecrans::fil::raccord_des_lignes(anciennes, lignes));
  }
}
BENCHMARK(BM_VingtArrivees)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
