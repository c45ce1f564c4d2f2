// Named requests through the core bridge, sent from a host thread to a
// started core: how many requests a second the bridge carries to a trivial
// handler when the host keeps 64 in flight, and the time that one request
// adds when the host waits for each answer (the goal is a median under
// 30 µs). The answers of a remembered read on the immediate path are timed
// the same way.

#include <benchmark/benchmark.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include <memory>
#include <string>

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

void BM_requetes_en_vol(benchmark::State& etat) {
  auto& c = coeur();
  constexpr int en_vol = 64;
  boost::asio::io_context hote(1);
  std::size_t octets = 0;
  for (auto _ : etat) {
    for (int i = 0; i < en_vol; ++i) {
      boost::asio::co_spawn(hote, requete_nommee(*c.maitre, "notes.liste", R"({"espace":null})"),
                            [&octets](std::exception_ptr, std::string reponse) { octets += reponse.size(); });
    }
    hote.run();
    hote.restart();
  }
  benchmark::DoNotOptimize(octets);
  etat.SetItemsProcessed(static_cast<std::int64_t>(etat.iterations()) * en_vol);
}

template <bool immediate>
void BM_latence(benchmark::State& etat) {
  auto& c = coeur();
  boost::asio::io_context hote(1);
  std::string reponse;
  auto operation = [&c] {
    if constexpr (immediate) return c.pont->requete_immediate(*c.maitre, "contacts.liste", "{}");
    return requete_nommee(*c.maitre, "notes.liste", "{}");
  };
  for (auto _ : etat) {
    boost::asio::co_spawn(hote, operation(), [&reponse](std::exception_ptr, std::string r) { reponse = std::move(r); });
    hote.run();
    hote.restart();
  }
  benchmark::DoNotOptimize(reponse);
  etat.SetItemsProcessed(static_cast<std::int64_t>(etat.iterations()));
}

BENCHMARK(BM_requetes_en_vol)->Name("pont/requete/orvath")->UseRealTime();
BENCHMARK(BM_latence<false>)
    ->Name("pont/latence/orvath")
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_latence<true>)
    ->Name("pont/immediat/orvath")
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
