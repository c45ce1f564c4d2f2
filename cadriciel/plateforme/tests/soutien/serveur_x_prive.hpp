#pragma once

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

}  // namespace orvath::cadriciel::plateforme::essais
