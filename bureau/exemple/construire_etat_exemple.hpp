#pragma once
// Builds the whole sample state in one call: 14 conversations with their
// messages, 3 stories, the two sample communities, 9 private conversations
// of the communities, the user's identity, 3 devices, the assistant's
// exchange, 7 notes, 4 documents, 1 shared space, 3 coding-agent projects
// and a pending permission request, 42 settings and 19 status lines.
//
// Pure construction: no file, no network, no setting is read; the only
// input is the clock. Two builds differ only by their dates.

#include <cstdint>

#include "bureau/exemple/etat_exemple.hpp"

namespace orvath::bureau::exemple {

// `maintenant`: seconds since 1970 UTC; every date is an age before it.
EtatExemple construire_etat_exemple(std::int64_t maintenant);

// The same at the system clock's time.
EtatExemple construire_etat_exemple();

}  // namespace orvath::bureau::exemple
