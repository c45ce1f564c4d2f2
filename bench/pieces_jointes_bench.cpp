// Attachment throughput through the local relay on loopback: a 64 MiB file
// sealed and uploaded in 1 MiB chunks, and downloaded, opened and checked.
// Wall time, since the relay's own work (in node) is part of what a user
// waits for.

#include <benchmark/benchmark.h>

#include "coeur/relais/routes.hpp"
#include "coeur/relais/routes_des_pieces_jointes.hpp"
#include "coeur/relais/tests/appareil_de_test.hpp"
#include "coeur/relais/tests/relais_local.hpp"
#include "protocole/aleatoire.hpp"

namespace {

using namespace orvath::coeur::relais;
using orvath::protocole::Octets;

struct Banc {
  essais::RelaisLocal relais;
  ClientRelais client = relais.client();
  std::optional<essais::AppareilDeTest> expediteur = relais.pret() ? essais::inscrire(client) : std::nullopt;
  std::optional<essais::AppareilDeTest> lecteur = relais.pret() ? essais::inscrire(client) : std::nullopt;
  Octets jeton = Octets(32, 0x5a);
  Octets fichier = Octets(orvath::protocole::taille_max_piece);
  Banc() {
    if (!expediteur || !lecteur) return;
    orvath::protocole::tirer_octets(fichier);
    const Octets jetons[] = {jeton};
    (void)essais::executer(regler_jetons_de_boite(client, jetons, {}, expediteur->acces));
  }
  bool pret() const { return expediteur && lecteur; }
};

Banc* banc() {
  static Banc* b = essais::RelaisLocal::absent().empty() ? new Banc() : nullptr;
  return b && b->pret() ? b : nullptr;
}

void televersement(benchmark::State& etat) {
  auto* b = banc();
  if (!b) {
    etat.SkipWithError("relais local indisponible");
    return;
  }
  const Octets lecteurs[] = {b->lecteur->acces.boite};
  for (auto _ : etat) {
    auto deposee = essais::executer(deposer_piece(b->client, b->expediteur->acces.boite, b->jeton, lecteurs, b->fichier));
    etat.PauseTiming();
    if (!deposee) {
      etat.SkipWithError(forme_de_journal(deposee.error()).c_str());
      break;
    }
    // The relay holds a bounded amount of attachments.
    (void)essais::executer(supprimer_piece(b->client, deposee->annoncee));
    etat.ResumeTiming();
  }
  etat.SetBytesProcessed(etat.iterations() * static_cast<std::int64_t>(b->fichier.size()));
}
BENCHMARK(televersement)->Name("pieces/televersement/orvath")->UseRealTime()->Unit(benchmark::kMillisecond);

void telechargement(benchmark::State& etat) {
  auto* b = banc();
  if (!b) {
    etat.SkipWithError("relais local indisponible");
    return;
  }
  // A second expected reader that never acknowledges keeps the attachment
  // at the relay across the reader's receipts.
  const Octets lecteurs[] = {b->lecteur->acces.boite, Octets(32, 0x77)};
  auto deposee = essais::executer(deposer_piece(b->client, b->expediteur->acces.boite, b->jeton, lecteurs, b->fichier));
  if (!deposee) {
    etat.SkipWithError(forme_de_journal(deposee.error()).c_str());
    return;
  }
  for (auto _ : etat) {
    auto lu = essais::executer(telecharger_piece(b->client, deposee->descripteur, b->lecteur->acces));
    if (!lu || lu->size() != b->fichier.size()) {
      etat.SkipWithError(lu ? "taille inattendue" : forme_de_journal(lu.error()).c_str());
      break;
    }
    benchmark::DoNotOptimize(lu->data());
  }
  (void)essais::executer(supprimer_piece(b->client, deposee->annoncee));
  etat.SetBytesProcessed(etat.iterations() * static_cast<std::int64_t>(b->fichier.size()));
}
BENCHMARK(telechargement)->Name("pieces/telechargement/orvath")->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
