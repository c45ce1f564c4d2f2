#include "tests/soutien/absent.hpp"

#include <cstdlib>
#include <string_view>

namespace orvath::essais {

bool sous_ci() {
  const char* ci = std::getenv("CI");
  if (ci == nullptr) return false;
  const std::string_view valeur(ci);
  return valeur == "true" || valeur == "TRUE" || valeur == "True" || valeur == "1";
}

}  // namespace orvath::essais
