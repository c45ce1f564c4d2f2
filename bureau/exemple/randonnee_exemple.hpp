#pragma once
// The first sample community, "Randonnée en Île-de-France": six rooms (a
// busy "général" with every kind of message, announcements, photos, an
// adults' room and two voice rooms, one with four people in it), its
// members' activities, two member groups and the names that the composer
// offers after "@". It takes 271 identifiers of the state's counter.

#include "bureau/exemple/messages_exemple.hpp"

namespace orvath::bureau::exemple {

CommunauteExemple conversations_exemple(FabriqueExemple& f);

// The 120 levels of the sample voice message.
std::vector<std::uint8_t> onde_exemple();

}  // namespace orvath::bureau::exemple
