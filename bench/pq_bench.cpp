// ML-KEM-1024 and ML-DSA-87 operations per second. The node peer
// bench/pq.mjs measures @noble/post-quantum on the same operations:
// - keygen: keys from a fresh seed each time;
// - encaps: encapsulation to an encoded public key (check and matrix
//   expansion included), decaps: decapsulation with the key in memory;
// - sign: deterministic signing of a 32-byte message with the key in
//   memory; verify: verification against the encoded public key (decoding
//   and matrix expansion included).
// Each runs on the automatic path ("orvath": AVX2 when present) and on the
// portable one ("orvath-portable").
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "protocole/pq/mldsa.hpp"
#include "protocole/pq/mlkem.hpp"
#include "protocole/pq/voie_calcul.hpp"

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

void mlkem_decaps(benchmark::State& etat) {
  const auto cle = *kem_cles_depuis_graine(suite<64>(4));
  const auto chiffre = encapsuler_mlkem(cle.cle_encapsulation(), suite<32>(5)).chiffre;
  for (auto _ : etat) {
    auto secret = decapsuler_mlkem(cle, chiffre);
    benchmark::DoNotOptimize(secret->data());
  }
  etat.SetItemsProcessed(etat.iterations());
}

void mldsa_keygen(benchmark::State& etat) {
  auto graine = suite<32>(6);
  for (auto _ : etat) {
    ++graine[0];
    auto cle = mldsa_cles_depuis_graine(graine);
    benchmark::DoNotOptimize(cle.cle_verification().octets().data());
  }
  etat.SetItemsProcessed(etat.iterations());
}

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

struct Banc {
  const char* nom;
  void (*fonction)(benchmark::State&);
};

constexpr Banc bancs[] = {
    {"mlkem1024/keygen", mlkem_keygen}, {"mlkem1024/encaps", mlkem_encaps},
    {"mlkem1024/decaps", mlkem_decaps}, {"mldsa87/keygen", mldsa_keygen},
    {"mldsa87/sign", mldsa_sign},       {"mldsa87/verify", mldsa_verify},
};

}  // namespace

int main(int argc, char** argv) {
  for (const auto& banc : bancs) {
    for (const auto voie : {VoieCalcul::Automatique, VoieCalcul::Portable}) {
      const std::string nom = std::string(banc.nom) +
                              (voie == VoieCalcul::Automatique ? "/orvath" : "/orvath-portable");
      benchmark::RegisterBenchmark(nom.c_str(), [banc, voie](benchmark::State& etat) {
        choisir_voie_calcul(voie);
        banc.fonction(etat);
        choisir_voie_calcul(VoieCalcul::Automatique);
      });
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
