// The relay client against the local relay: the CPU our process spends on
// one signed request (sealing, both signatures, opening the answer; the
// relay runs in its own process and is not counted), and deposits per
// second through the client's gate.

#include <benchmark/benchmark.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "coeur/relais/routes.hpp"
#include "coeur/relais/tests/appareil_de_test.hpp"
#include "coeur/relais/tests/relais_local.hpp"

namespace {

using namespace orvath::coeur::relais;
using orvath::donnees::ValeurRequete;

struct Banc {
  essais::RelaisLocal relais;
  ClientRelais client = relais.client();
  std::optional<essais::AppareilDeTest> appareil = relais.pret() ? essais::inscrire(client) : std::nullopt;
  orvath::protocole::Octets jeton = orvath::protocole::Octets(32, 0x5a);
  Banc() {
    if (!appareil) return;
    const orvath::protocole::Octets jetons[] = {jeton};
    (void)essais::executer(regler_jetons_de_boite(client, jetons, {}, appareil->acces));
    relais.controler(ValeurRequete::objet({{"commande", "regler"}, {"capacite", 100000000}}));
  }
};

Banc* banc() {
  static Banc* b = essais::RelaisLocal::absent().empty() ? new Banc() : nullptr;
  return b && b->appareil ? b : nullptr;
}

void requete_signee(benchmark::State& etat) {
  auto* b = banc();
  if (!b) {
    etat.SkipWithError("relais local indisponible");
    return;
  }
  for (auto _ : etat) {
    auto corps = ValeurRequete::objet({{"ajouter", ValeurRequete::tableau()}, {"retirer", ValeurRequete::tableau()}});
    auto reponse = essais::executer(requete_relais_scellee(b->client, "/v1/boite/jetons", std::move(corps), &b->appareil->acces));
    if (!reponse) etat.SkipWithError(forme_de_journal(reponse.error()).c_str());
  }
  etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(requete_signee)->Name("relais/requete-signee/orvath")->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void depot(benchmark::State& etat) {
  auto* b = banc();
  if (!b) {
    etat.SkipWithError("relais local indisponible");
    return;
  }
  constexpr int par_tour = 32;
  const orvath::protocole::Octets enveloppe(1024, 0x42);
  for (auto _ : etat) {
    boost::asio::io_context contexte(1);
    int echecs = 0;
    for (int i = 0; i < par_tour; ++i) {
      boost::asio::co_spawn(
          contexte,
          [](Banc* b, const orvath::protocole::Octets* enveloppe, int* echecs) -> boost::asio::awaitable<void> {
            auto operation = deposer_enveloppe(b->client, b->appareil->acces.boite, b->jeton, *enveloppe, {});
            auto issue = co_await std::move(operation);
            if (!issue) ++*echecs;
          }(b, &enveloppe, &echecs),
          boost::asio::detached);
    }
    contexte.run();
    if (echecs) etat.SkipWithError("dépôt refusé");
  }
  etat.SetItemsProcessed(etat.iterations() * par_tour);
}
BENCHMARK(depot)->Name("relais/depot/orvath")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
