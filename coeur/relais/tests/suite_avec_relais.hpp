#pragma once
// A test suite whose tests share one local relay, started once for the
// suite. Without node or the npm peers the tests are skipped with the reason
// (they fail under CI=true); a relay that does not start fails them, so that
// a broken relay never leaves the engine's tests green.

#include <gtest/gtest.h>

#include "coeur/relais/tests/relais_local.hpp"
#include "tests/soutien/absent.hpp"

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
  // Otherwise the relay forgets what earlier tests left.
  void SetUp() override {
    if (const std::string absent = RelaisLocal::absent(); !absent.empty()) {
      ORVATH_ABSENT() << "relais local indisponible : " << absent;
    }
    ASSERT_TRUE(relais_ && relais_->pret()) << "le relais local n'a pas démarré";
    relais_->controler(donnees::ValeurRequete::objet({{"commande", "oublier"}}));
  }

  static inline RelaisLocal* relais_ = nullptr;
};

}  // namespace orvath::coeur::relais::essais
