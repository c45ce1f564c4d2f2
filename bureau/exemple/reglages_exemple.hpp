#pragma once
// The sample settings (42 keys, the same dotted keys as the real settings)
// and the sample status lines (19 ready-made texts) that the settings
// pages and the community profile show instead of figures measured by the
// core.

#include "bureau/exemple/etat_exemple.hpp"

namespace orvath::bureau::exemple {

ReglagesExemple reglages_exemple();
StatutsExemple statuts_exemple();

// The relay shown under "apropos.relais": no real address is built in, a
// name of the reserved ".invalid" domain stands for it. The same host heads
// the sample invitation links.
inline constexpr std::string_view relais_exemple = "https://relais.orvath.invalid";

}  // namespace orvath::bureau::exemple
