#pragma once
// A test suite whose tests share one local relay, started once for the
// suite; each test is skipped when the relay cannot run here.

#include <gtest/gtest.h>

#include "coeur/relais/tests/relais_local.hpp"

namespace orvath::coeur::relais::essais {

class SuiteAvecRelais : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (RelaisLocal::absent().empty()) relais_ = new RelaisLocal();
  }
  static void TearDownTestSuite() {
    delete relais_;
    relais_ = nullptr;
  }
  // Skips the test when there is no relay; otherwise the relay forgets
  // what earlier tests left.
  void SetUp() override {
    if (!relais_ || !relais_->pret()) GTEST_SKIP() << "relais local indisponible : " << RelaisLocal::absent();
    relais_->controler(donnees::ValeurRequete::objet({{"commande", "oublier"}}));
  }

  static inline RelaisLocal* relais_ = nullptr;
};

}  // namespace orvath::coeur::relais::essais
