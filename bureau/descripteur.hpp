#pragma once
// An owned file descriptor, closed when dropped (the data layer's).

#include "donnees/descripteur.hpp"

namespace orvath::bureau {

using donnees::Descripteur;

}  // namespace orvath::bureau
