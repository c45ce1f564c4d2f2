#pragma once

// The settings that the user gives one conversation: pinned (since when),
// muted (until when) and mentions muted. The record's dialect form:
// "pinned" (date, only when pinned), "mutedUntil" (date, only when muted),
// "muteMentions" (true, only when set), and, read only, the older "muted"
// (true: muted without end). Dates follow the strategy of the document
// that carries the record: seconds since 2001 in the settings file,
// milliseconds since 1970 in synced entries.

#include <expected>
#include <optional>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::messagerie {

// The end of a mute without end: 3000-01-01 00:00:00 UTC.
inline constexpr double sourdine_sans_fin = 31525372800.0;

struct ReglagesConversation {
  std::optional<double> epingle;          // when it was pinned; present: pinned
  std::optional<double> fin_de_sourdine;  // present: muted until then
  bool mentions_coupees = false;

  // Whether any setting is set: a conversation without one keeps no entry.
  bool porte_un_reglage() const noexcept {
    return epingle.has_value() || fin_de_sourdine.has_value() || mentions_coupees;
  }
  friend bool operator==(const ReglagesConversation&, const ReglagesConversation&) = default;
};

// The value must be an object ("un objet attendu, {} trouvé"). "pinned" and
// "mutedUntil": null is none, else a date; "muted" and "muteMentions":
// booleans, null is none; other keys are skipped. The mute end is
// "mutedUntil" when present, else `sourdine_sans_fin` when "muted" is true.
std::expected<ReglagesConversation, donnees::ErreurJson> lire_reglages_conversation(
    donnees::Valeur valeur, donnees::StrategieDate strategie);

// The object "pinned", "mutedUntil", "muteMentions" (those set). Fails
// only on a date that is not finite.
std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_reglages_conversation(
    const ReglagesConversation& reglages, donnees::StrategieDate strategie);

}  // namespace orvath::coeur::messagerie
