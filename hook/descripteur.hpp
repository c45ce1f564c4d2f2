#pragma once
// An owned file descriptor, closed when dropped: the data layer's, which is
// header-only, so the hook program still links nothing of the desktop
// program.

#include "donnees/descripteur.hpp"

namespace orvath::hook {

using donnees::Descripteur;

}  // namespace orvath::hook
