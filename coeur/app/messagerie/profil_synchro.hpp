#pragma once

// The export of the synced domain "profile": one entry "moi" holding the
// user's messaging profile as written by the profile's writer (compact,
// keys sorted, "/" escaped). Members that another device sent and that
// this version does not write survive: when the bytes last received for
// the entry are kept, the export is those bytes' object with every member
// of the new object put in, in canonical form.

#include <cstdint>
#include <optional>
#include <vector>

#include "coeur/pont/registre_de_synchro.hpp"

namespace orvath::coeur::messagerie {

// The new bytes merged into the received ones as above; the new bytes as
// they are when either does not parse as a JSON object.
std::vector<std::uint8_t> fusionner_profil_recu(const std::vector<std::uint8_t>& nouveaux,
                                                const std::vector<std::uint8_t>& recus);

// Nothing without a profile (`profil`: the profile's encoded bytes, absent
// when the profile is not loaded or does not exist); else {"moi": bytes}.
pont::EntreesDeDomaine exporter_profil_synchro(
    const std::optional<std::vector<std::uint8_t>>& profil,
    const std::optional<std::vector<std::uint8_t>>& derniers_recus);

}  // namespace orvath::coeur::messagerie
