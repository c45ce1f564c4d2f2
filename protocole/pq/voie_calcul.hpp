#pragma once

// Which code path the post-quantum arithmetic takes. The hot loops exist
// in a portable form and in a form for recent x86-64 processors: the
// four-way Keccak permutation and the transforms and products for AVX2,
// the single Keccak permutation for BMI1 and BMI2. `Automatique` takes
// each accelerated form the processor supports; `Portable` forces the
// portable ones, so that tests and benchmarks exercise both on one
// machine. Both give identical results.

namespace orvath::protocole::pq {

enum class VoieCalcul { Automatique, Portable };

void choisir_voie_calcul(VoieCalcul voie) noexcept;
// True when the AVX2 forms run.
bool avx2_actif() noexcept;
// True when the BMI1 and BMI2 forms run.
bool bmi_actif() noexcept;

}  // namespace orvath::protocole::pq

// Marks the AVX2 copy of a function; empty where there is none.
#if defined(__x86_64__) && defined(__GNUC__)
#define ORVATH_PQ_AVX2 1
#define ORVATH_CIBLE_AVX2 __attribute__((target("avx2")))
#define ORVATH_CIBLE_BMI __attribute__((target("bmi,bmi2")))
#else
#define ORVATH_PQ_AVX2 0
#define ORVATH_CIBLE_AVX2
#define ORVATH_CIBLE_BMI
#endif
