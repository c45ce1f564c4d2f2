#pragma once

// Which code path the post-quantum arithmetic takes. The hot loops (the
// four-way Keccak permutation, the transforms and products) exist as one
// portable source compiled twice: for the baseline processor and for AVX2.
// `Automatique` takes AVX2 when the processor has it; `Portable` forces the
// baseline copy, so that tests and benchmarks exercise both on one machine.
// Both give identical results.

namespace orvath::protocole::pq {

enum class VoieCalcul { Automatique, Portable };

void choisir_voie_calcul(VoieCalcul voie) noexcept;
// True when the AVX2 copies run.
bool avx2_actif() noexcept;

}  // namespace orvath::protocole::pq

// Marks the AVX2 copy of a function; empty where there is none.
#if defined(__x86_64__) && defined(__GNUC__)
#define ORVATH_PQ_AVX2 1
#define ORVATH_CIBLE_AVX2 __attribute__((target("avx2")))
#else
#define ORVATH_PQ_AVX2 0
#define ORVATH_CIBLE_AVX2
#endif
