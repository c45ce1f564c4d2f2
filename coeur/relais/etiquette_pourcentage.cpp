#include "coeur/relais/etiquette_pourcentage.hpp"

#include <charconv>
#include <cmath>

namespace orvath::coeur::relais {

std::string etiquette_pourcentage(double x) {
  // 100 × 0.125 is exactly 12.5, and std::round takes halves away from zero.
  const double arrondi = std::round(100 * x);
  char tampon[400];
  const auto fin = std::to_chars(tampon, tampon + sizeof tampon, arrondi == 0 ? 0.0 : arrondi,
                                 std::chars_format::fixed, 0);
  return std::string(tampon, fin.ptr) + " %";
}

}  // namespace orvath::coeur::relais
