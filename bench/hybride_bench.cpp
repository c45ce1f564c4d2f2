// Hybrid signatures (P-256 + ML-DSA-87) and sealed boxes (X25519 +
// ML-KEM-1024 + AES-256-GCM) per second:
// - paire: a signing pair rebuilt from its 64-byte seed;
// - signature: a 4691-byte hybrid signature of a 32-byte message, pair in
//   memory; verification: its check against the 2657-byte public blob
//   (ML-DSA key decoding included);
// - scellement: a 32-byte value sealed to a 1600-byte agreement key (key
//   check and matrix expansion included); ouverture: opening that box with
//   the pair in memory.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "protocole/boite_scellee.hpp"
#include "protocole/signature.hpp"

namespace {

using namespace orvath::protocole;

Octets suite(std::size_t n, std::uint8_t depart) {
  Octets o(n);
  for (std::size_t i = 0; i < n; ++i) o[i] = static_cast<std::uint8_t>(depart + 7 * i);
  return o;
}

void paire(benchmark::State& etat) {
  Octets graine = suite(64, 1);
  for (auto _ : etat) {
    ++graine[0];
    const PaireDeSignature p = paire_depuis_graine(graine, libelles_communaute);
    benchmark::DoNotOptimize(p.publique().data());
  }
  etat.SetItemsProcessed(etat.iterations());
}

void signature(benchmark::State& etat) {
  const PaireDeSignature p = paire_depuis_graine(suite(64, 2), libelles_identite);
  Octets message = suite(32, 3);
  for (auto _ : etat) {
    ++message[0];
    const SignatureHybride s = signer_hybride(p, message);
    benchmark::DoNotOptimize(s.data());
  }
  etat.SetItemsProcessed(etat.iterations());
}

void verification(benchmark::State& etat) {
  const PaireDeSignature p = paire_depuis_graine(suite(64, 4), libelles_identite);
  const Octets message = suite(32, 5);
  const SignatureHybride s = signer_hybride(p, message);
  for (auto _ : etat) {
    const bool valide = verifier_signature(p.publique(), message, s);
    if (!valide) etat.SkipWithError("signature refusée");
    benchmark::DoNotOptimize(valide);
  }
  etat.SetItemsProcessed(etat.iterations());
}

void scellement(benchmark::State& etat) {
  const auto p = paire_kem_depuis_graine(suite(96, 6));
  const Octets contenu = suite(32, 7);
  for (auto _ : etat) {
    const auto boite = nouvelle_boite(contenu, p->publique(), {});
    benchmark::DoNotOptimize(boite->data());
  }
  etat.SetItemsProcessed(etat.iterations());
}

void ouverture(benchmark::State& etat) {
  const auto p = paire_kem_depuis_graine(suite(96, 8));
  const auto boite = nouvelle_boite(suite(32, 9), p->publique(), {});
  for (auto _ : etat) {
    const auto contenu = ouvrir_boite(*p, *boite, {});
    if (!contenu) etat.SkipWithError("boîte refusée");
    benchmark::DoNotOptimize(contenu->data());
  }
  etat.SetItemsProcessed(etat.iterations());
}

}  // namespace

BENCHMARK(paire)->Name("hybride/paire/orvath");
BENCHMARK(signature)->Name("hybride/signature/orvath");
BENCHMARK(verification)->Name("hybride/verification/orvath");
BENCHMARK(scellement)->Name("hybride/scellement/orvath");
BENCHMARK(ouverture)->Name("hybride/ouverture/orvath");

BENCHMARK_MAIN();
