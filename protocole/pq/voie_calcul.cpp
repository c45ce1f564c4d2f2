#include "protocole/pq/voie_calcul.hpp"

#include <atomic>

namespace orvath::protocole::pq {

namespace {

std::atomic<bool> portable_impose{false};

bool avx2_present() noexcept {
#if ORVATH_PQ_AVX2
  static const bool present = __builtin_cpu_supports("avx2");
  return present;
#else
  return false;
#endif
}

bool bmi_present() noexcept {
#if ORVATH_PQ_AVX2
  static const bool present = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  return present;
#else
  return false;
#endif
}

}  // namespace

void choisir_voie_calcul(VoieCalcul voie) noexcept {
  portable_impose.store(voie == VoieCalcul::Portable, std::memory_order_relaxed);
}

bool avx2_actif() noexcept {
  return avx2_present() && !portable_impose.load(std::memory_order_relaxed);
}

}  // namespace orvath::protocole::pq

namespace orvath::protocole::pq {

bool bmi_actif() noexcept {
  return bmi_present() && !portable_impose.load(std::memory_order_relaxed);
}

}  // namespace orvath::protocole::pq
