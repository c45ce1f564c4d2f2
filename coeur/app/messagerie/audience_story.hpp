#pragma once

// The audience setting of stories as the synced domain "story-audience"
// exports it: one entry "public" holding {"all", "changed", "numbers"}.

#include <cstdint>
#include <optional>
#include <vector>

#include "coeur/pont/registre_de_synchro.hpp"

namespace orvath::coeur::messagerie {

// 0001-01-01 00:00:00 UTC in seconds since 2001: a change date at or
// before it counts as no date.
inline constexpr double aucune_date_de_changement = -63114076800.0;

struct AudienceStory {
  bool charge = false;
  double changed = aucune_date_de_changement;  // seconds since 2001
  // The account numbers allowed to see stories; none: everyone.
  std::optional<std::vector<std::vector<std::uint8_t>>> numeros;
};

// Nothing unless the setting is loaded and has a change date; else the
// entry "public": {"all": no list, "changed": the date in seconds since
// 2001, "numbers": Base64 texts ([] when there is no list)}, keys in that
// order, compact, "/" escaped. A date that cannot be written exports
// nothing.
pont::EntreesDeDomaine exporter_audience_story(const AudienceStory& audience);

}  // namespace orvath::coeur::messagerie
