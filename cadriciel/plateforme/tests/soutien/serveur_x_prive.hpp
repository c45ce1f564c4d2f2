#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "processus.hpp"

namespace orvath::cadriciel::plateforme::essais {

// A private Xvfb server for tests that change the keyboard layout, move
// the keyboard focus or take the selections: on the shared display they
// would disturb the tests running beside them. The server picks a free
// display number itself and stops with the object.
class ServeurXPrive {
 public:
  static std::optional<ServeurXPrive> demarrer();
  const std::string& affichage() const { return affichage_; }
  ServeurXPrive(ServeurXPrive&&) = default;
  ~ServeurXPrive() = default;

 private:
  explicit ServeurXPrive(Processus p) : xvfb_(std::move(p)) {}
  Processus xvfb_;
  std::string affichage_;
};

// A test suite whose tests share one private X server, started once for
// the suite. A server that does not start fails each test; a suite that
// sets more up calls this SetUp first and stops on a fatal failure.
class SuiteSurServeurXPrive : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { serveur_ = new std::optional<ServeurXPrive>(ServeurXPrive::demarrer()); }
  static void TearDownTestSuite() {
    delete serveur_;
    serveur_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(serveur_ && serveur_->has_value()) << "Xvfb n'a pas pu démarrer";
    affichage_ = (*serveur_)->affichage();
  }

  static inline std::optional<ServeurXPrive>* serveur_ = nullptr;
  std::string affichage_;
};

// Starts openbox on `serveur` and waits, up to 20 s, until it manages the
// screen (it names its check window on the root). None when it cannot
// start or never does.
std::optional<Processus> lancer_openbox(const ServeurXPrive& serveur);

}  // namespace orvath::cadriciel::plateforme::essais
