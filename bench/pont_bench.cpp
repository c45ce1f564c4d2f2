// Named requests through the core bridge, sent from a host thread to a
// started core: how many requests a second the bridge carries to a trivial
// handler when the host keeps 64 in flight, and the latency of one request
// when the host waits for each answer (the goal is a median under 30 µs),
// with the part of it that the bridge adds to a bare round trip to the
// master thread. The answers of a remembered read on the immediate path
// are timed the same way. Times are wall-clock times of the host thread.

#include <benchmark/benchmark.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "coeur/maitre.hpp"
#include "coeur/pont/pont.hpp"

namespace {

using namespace orvath::coeur;
using orvath::coeur::pont::Famille;
using orvath::coeur::pont::Pont;
using orvath::coeur::pont::ReponseDePont;
using orvath::coeur::pont::RequeteDePont;

// One started core for the whole run, with a trivial handler of the domains
// and of the messaging reads.
struct CoeurDeBanc {
  CoeurDeBanc() {
    pont = Pont::creer();
    auto trivial = [](ContexteDuMaitre, const RequeteDePont&) -> boost::asio::awaitable<ReponseDePont> {
      co_return ReponseDePont::reponse("{}");
    };
    pont->inscrire_famille(Famille::Domaines, trivial);
    pont->inscrire_famille(Famille::Messagerie, trivial);
    BranchementsDuMaitre branchements;
    pont->brancher(branchements);
    Maitre::Parametres p;
    p.dossier = "/nulle-part";
    p.abonne = [](std::string_view) {};
    p.branchements = std::make_shared<const BranchementsDuMaitre>(std::move(branchements));
    maitre = Maitre::lancer(std::move(p));
  }
  ~CoeurDeBanc() { maitre->arreter_et_joindre(); }

  std::shared_ptr<Pont> pont;
  std::shared_ptr<Maitre> maitre;
};

CoeurDeBanc& coeur() {
  static CoeurDeBanc instance;
  return instance;
}

double secondes_depuis(std::chrono::steady_clock::time_point debut) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
}

// Runs `fabrique()` to its end on `hote` and answers the wall time in ns.
template <class Fabrique>
double mesurer(boost::asio::io_context& hote, Fabrique& fabrique, std::size_t& octets) {
  const auto debut = std::chrono::steady_clock::now();
  boost::asio::co_spawn(hote, fabrique(), [&octets](std::exception_ptr, auto reponse) { octets += sizeof reponse; });
  hote.restart();
  hote.run();
  return secondes_depuis(debut) * 1e9;
}

double mediane(std::vector<double> valeurs) {
  std::sort(valeurs.begin(), valeurs.end());
  return valeurs[valeurs.size() / 2];
}

// Throughput: 64 requests in flight at a time from the host's runtime.
void requetes_en_vol(benchmark::State& etat) {
  auto& c = coeur();
  constexpr int en_vol = 64;
  boost::asio::io_context hote(1);
  std::size_t octets = 0;
  std::int64_t faites = 0;
  const auto debut = std::chrono::steady_clock::now();
  for (auto _ : etat) {
    for (int i = 0; i < en_vol; ++i) {
      boost::asio::co_spawn(hote, requete_nommee(*c.maitre, "notes.liste", R"({"espace":null})"),
                            [&octets](std::exception_ptr, std::string reponse) { octets += reponse.size(); });
    }
    hote.restart();
    hote.run();
    faites += en_vol;
  }
  benchmark::DoNotOptimize(octets);
  etat.counters["items_per_second"] = static_cast<double>(faites) / secondes_depuis(debut);
}

// Latency: one request at a time, the host waiting for each answer. The
// added latency is the median beyond that of a bare round trip to the
// master thread measured just before.
template <bool immediate>
void latence(benchmark::State& etat) {
  auto& c = coeur();
  boost::asio::io_context hote(1);
  std::size_t octets = 0;
  auto nu = [&c] {
    return sur_fil_maitre(*c.maitre, [](ContexteDuMaitre) -> boost::asio::awaitable<int> { co_return 1; });
  };
  auto requete = [&c] {
    if constexpr (immediate) return c.pont->requete_immediate(*c.maitre, "contacts.liste", "{}");
    return requete_nommee(*c.maitre, "notes.liste", "{}");
  };
  std::vector<double> nus;
  for (int i = 0; i < 2000; ++i) nus.push_back(mesurer(hote, nu, octets));
  std::vector<double> latences;
  latences.reserve(1 << 20);
  for (auto _ : etat) latences.push_back(mesurer(hote, requete, octets));
  benchmark::DoNotOptimize(octets);
  double total = 0;
  for (double l : latences) total += l;
  etat.counters["items_per_second"] = static_cast<double>(latences.size()) / (total / 1e9);
  const double m = mediane(latences);
  etat.counters["mediane_us"] = m / 1000.0;
  std::sort(latences.begin(), latences.end());
  etat.counters["p99_us"] = latences[latences.size() * 99 / 100] / 1000.0;
  etat.counters["aller_retour_nu_us"] = mediane(nus) / 1000.0;
  etat.counters["ajout_us"] = (m - mediane(nus)) / 1000.0;
}

BENCHMARK(requetes_en_vol)->Name("pont/requete/orvath");
BENCHMARK(latence<false>)->Name("pont/latence/orvath");
BENCHMARK(latence<true>)->Name("pont/immediat/orvath");

}  // namespace

BENCHMARK_MAIN();
