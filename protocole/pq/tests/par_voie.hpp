#pragma once

// Runs a test once on each code path (AVX2 when the processor has it, and
// the portable one), restoring the automatic choice afterwards.

#include <gtest/gtest.h>

#include <string>

#include "protocole/pq/voie_calcul.hpp"

namespace orvath::protocole::pq::tests {

class ParVoie : public ::testing::TestWithParam<VoieCalcul> {
 protected:
  void SetUp() override { choisir_voie_calcul(GetParam()); }
  void TearDown() override { choisir_voie_calcul(VoieCalcul::Automatique); }
};

// Selects a path for the rest of a scope, then the automatic choice again.
class VoieImposee {
 public:
  explicit VoieImposee(VoieCalcul voie) noexcept { choisir_voie_calcul(voie); }
  ~VoieImposee() { choisir_voie_calcul(VoieCalcul::Automatique); }
  VoieImposee(const VoieImposee&) = delete;
  VoieImposee& operator=(const VoieImposee&) = delete;
};

inline std::string nom_voie(const ::testing::TestParamInfo<VoieCalcul>& info) {
  return info.param == VoieCalcul::Portable ? "Portable" : "Automatique";
}

}  // namespace orvath::protocole::pq::tests

#define ORVATH_PQ_SUR_CHAQUE_VOIE(suite)                                                 \
  INSTANTIATE_TEST_SUITE_P(Voies, suite,                                                 \
                           ::testing::Values(::orvath::protocole::pq::VoieCalcul::Automatique, \
                                             ::orvath::protocole::pq::VoieCalcul::Portable),   \
                           ::orvath::protocole::pq::tests::nom_voie)
