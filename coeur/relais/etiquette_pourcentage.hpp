#pragma once
// The percentage label of the screens' progress texts.

#include <string>

namespace orvath::coeur::relais {

// 100 × x rounded to the nearest whole number (halves away from zero), a
// space and "%": 0.125 gives "13 %".
std::string etiquette_pourcentage(double x);

}  // namespace orvath::coeur::relais
