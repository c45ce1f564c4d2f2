// The reception of messages against the local relay, with two devices in
// one process: the time and the number of disk synchronisations to collect,
// open, journal, apply and acknowledge 5,000 envelopes; and the latency
// from the deposit of one message to its application on the other device
// when the relay pushes it over the direct connection.

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines of the
// headers read below, where it reports them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <atomic>

#include "coeur/messagerie/tests/appareils_de_reception.hpp"

// Every fsync and fdatasync of the process goes through these, so the
// benchmark can count the synchronisations a collection costs.
namespace {
std::atomic<std::uint64_t> synchronisations{0};
}

extern "C" int fsync(int fd) {
  static auto* reelle = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  synchronisations.fetch_add(1, std::memory_order_relaxed);
  return reelle(fd);
}

extern "C" int fdatasync(int fd) {
  static auto* reelle = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
  synchronisations.fetch_add(1, std::memory_order_relaxed);
  return reelle(fd);
}

namespace {

using namespace orvath::coeur::messagerie;
using orvath::coeur::relais::essais::RelaisLocal;
using orvath::donnees::ValeurRequete;

struct Banc {
  RelaisLocal relais;
  orvath::essais::DossierTemporaire dossier_a, dossier_b;
  std::optional<essais::AppareilDeMessagerie> a, b;
  essais::ApplicationDeTest app_b;
  Banc() {
    if (!relais.pret()) return;
    relais.controler(ValeurRequete::objet({{"commande", "regler"}, {"capacite", 100000000}}));
    a.emplace(essais::nouvel_appareil(relais, dossier_a.chemin(), 0xA0));
    b.emplace(essais::nouvel_appareil(relais, dossier_b.chemin(), 0xB0));
    app_b.connaitre(*a);
    // The session is opened once, outside the measures.
    Envoi e = nouvel_envoi("texte", b->identite, orvath::protocole::octets_du_texte("ouverture"));
    (void)essais::executer(envoyer_par_moteur(a->moteur, e, {b->destinataire()}, false, false));
    essais::executer(relever_et_appliquer(*b->contexte, app_b));
  }
};

Banc* banc() {
  static Banc* b = RelaisLocal::absent().empty() ? new Banc() : nullptr;
  return b && b->b ? b : nullptr;
}

void releve(benchmark::State& etat) {
  auto* b = banc();
  if (!b) {
    etat.SkipWithError("relais local indisponible");
    return;
  }
  constexpr std::size_t n = 5000;
  std::size_t premier = 0;
  std::uint64_t syncs = 0;
  for (auto _ : etat) {
    etat.PauseTiming();
    if (!essais::deposer_en_nombre(*b->a, *b->b, premier, premier + n, "r")) {
      etat.SkipWithError("dépôt refusé");
      return;
    }
    premier += n;
    const std::size_t avant = b->app_b.contenus().size();
    const auto s0 = synchronisations.load();
    etat.ResumeTiming();
    essais::executer(relever_et_appliquer(*b->b->contexte, b->app_b));
    etat.PauseTiming();
    syncs += synchronisations.load() - s0;
    if (b->app_b.contenus().size() != avant + n) etat.SkipWithError("enveloppes manquantes");
    etat.ResumeTiming();
  }
  etat.SetItemsProcessed(static_cast<std::int64_t>(etat.iterations() * n));
  etat.counters["fsync"] = benchmark::Counter(static_cast<double>(syncs) / static_cast<double>(etat.iterations()));
}
BENCHMARK(releve)->Name("reception/releve-5000/orvath")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void pousse(benchmark::State& etat) {
  auto* b = banc();
  if (!b) {
    etat.SkipWithError("relais local indisponible");
    return;
  }
  essais::ApplicationDeTest app;
  app.connaitre(*b->a);
  essais::ReceptionEnDirect direct(*b->b, app);
  const auto boite = orvath::donnees::encoder_base64(b->b->inscrit.acces.boite);
  for (int i = 0; i < 500; ++i) {
    auto e = b->relais.controler(ValeurRequete::objet({{"commande", "boite"}, {"boite", boite}}));
    if (e.trouver("connexions")->comme_u64().value_or(0) == 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::size_t depart = app.contenus().size();
  std::size_t i = 0;
  for (auto _ : etat) {
    etat.PauseTiming();
    // The previous message's acknowledgement and recording end first: the
    // latency of one message, not of a queue.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto enveloppe = essais::sceller_textes(*b->a, *b->b, i, i + 1, "p");
    etat.ResumeTiming();
    if (enveloppe.empty() || !essais::deposer_enveloppes(*b->a, *b->b, enveloppe)) {
      etat.SkipWithError("dépôt refusé");
      return;
    }
    if (!app.attendre(depart + ++i, std::chrono::seconds(10))) {
      etat.SkipWithError("enveloppe poussée jamais appliquée");
      return;
    }
  }
  etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(pousse)->Name("reception/depot-a-application-poussee/orvath")->Unit(benchmark::kMillisecond)->UseRealTime();

// The deposit alone (sealed request, the relay's work and its answer), for
// comparison with the latency above, which includes it.
void depot_seul(benchmark::State& etat) {
  auto* b = banc();
  if (!b) {
    etat.SkipWithError("relais local indisponible");
    return;
  }
  std::size_t i = 0;
  for (auto _ : etat) {
    etat.PauseTiming();
    const auto enveloppe = essais::sceller_textes(*b->a, *b->b, i, i + 1, "d");
    ++i;
    etat.ResumeTiming();
    if (enveloppe.empty() || !essais::deposer_enveloppes(*b->a, *b->b, enveloppe)) {
      etat.SkipWithError("dépôt refusé");
      return;
    }
  }
  etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(depot_seul)->Name("reception/depot-seul/orvath")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
