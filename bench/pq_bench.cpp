// ML-KEM-1024 and ML-DSA-87 operations per second. The node peer
// bench/pq.mjs measures @noble/post-quantum on the same operations:
// - keygen: keys from a fresh seed each time;
// - encaps: encapsulation to an encoded public key (check and matrix
//   expansion included), decaps: decapsulation with the key in memory;
// - sign: deterministic signing of a 32-byte message with the key in
//   memory; verify: verification against the encoded public key (decoding
//   and matrix expansion included).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "protocole/pq/mldsa.hpp"
#include "protocole/pq/mlkem.hpp"

namespace {

using namespace orvath::protocole::pq;

template <std::size_t N>
std::array<std::uint8_t, N> suite(std::uint8_t depart) {
  std::array<std::uint8_t, N> a;
  for (std::size_t i = 0; i < N; ++i) a[i] = static_cast<std::uint8_t>(depart + 7 * i);
  return a;
}

void mlkem_keygen(benchmark::State& etat) {
  auto graine = suite<64>(1);
  for (auto _ : etat) {
    ++graine[0];
    auto cle = kem_cles_depuis_graine(graine);
    benchmark::DoNotOptimize(cle->cle_encapsulation().octets().data());
  }
  etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(mlkem_keygen)->Name("mlkem1024/keygen/orvath");

void mlkem_encaps(benchmark::State& etat) {
  const auto cle = *kem_cles_depuis_graine(suite<64>(2));
  const auto ek = cle.cle_encapsulation().octets();
  auto m = suite<32>(3);
  for (auto _ : etat) {
    ++m[0];
    auto resultat = encapsuler_mlkem(ek, m);
    benchmark::DoNotOptimize(resultat->secret.data());
  }
  etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(mlkem_encaps)->Name("mlkem1024/encaps/orvath");

void mlkem_decaps(benchmark::State& etat) {
  const auto cle = *kem_cles_depuis_graine(suite<64>(4));
  const auto chiffre = encapsuler_mlkem(cle.cle_encapsulation(), suite<32>(5)).chiffre;
  for (auto _ : etat) {
    auto secret = decapsuler_mlkem(cle, chiffre);
    benchmark::DoNotOptimize(secret->data());
  }
  etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(mlkem_decaps)->Name("mlkem1024/decaps/orvath");

void mldsa_keygen(benchmark::State& etat) {
  auto graine = suite<32>(6);
  for (auto _ : etat) {
    ++graine[0];
    auto cle = mldsa_cles_depuis_graine(graine);
    benchmark::DoNotOptimize(cle.cle_verification().octets().data());
  }
  etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(mldsa_keygen)->Name("mldsa87/keygen/orvath");

void mldsa_sign(benchmark::State& etat) {
  const auto cle = mldsa_cles_depuis_graine(suite<32>(7));
  auto message = suite<32>(8);
  for (auto _ : etat) {
    ++message[0];
    auto signature = signer_mldsa(cle, message);
    benchmark::DoNotOptimize(signature.data());
  }
  etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(mldsa_sign)->Name("mldsa87/sign/orvath");

void mldsa_verify(benchmark::State& etat) {
  const auto cle = mldsa_cles_depuis_graine(suite<32>(9));
  const auto publique = cle.cle_verification().octets();
  const auto message = suite<32>(10);
  const auto signature = signer_mldsa(cle, message);
  for (auto _ : etat) {
    const bool valide = verifier_mldsa(*lire_cle_mldsa(publique), message, signature);
    benchmark::DoNotOptimize(valide);
  }
  etat.SetItemsProcessed(etat.iterations());
}
BENCHMARK(mldsa_verify)->Name("mldsa87/verify/orvath");

}  // namespace

BENCHMARK_MAIN();
