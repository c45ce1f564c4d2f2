#pragma once
// The request line that the hook program sends to the desktop program:
// {"event": filtered hook event, "host": Hote} and a line feed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "hook/hote.hpp"
#include "hook/valeur_json.hpp"

namespace orvath::hook {

// The desktop program's server reads at most this many bytes of a request
// line (line feed excluded) and cuts the rest, which leaves JSON it cannot
// read: a longer line would be lost.
inline constexpr std::size_t limite_de_requete = 1'100'000;

// Removes "tool_response" always, and "tool_input" unless the event is
// exactly "PreToolUse" or "PermissionRequest". Other members pass unchanged.
void filtrer_evenement(Objet& evenement, std::string_view nom_evenement);

// The request line, its line feed included. When the line would be longer
// than `limite`, the bulkiest members are dropped until it fits: first those
// of "tool_input" (file contents, edit texts), then other members of the
// event; the members that name the event and its session, tool and folder
// ("hook_event_name", "session_id", "tool_name", "tool_use_id", "cwd",
// "transcript_path") are always kept. Nothing when even that cannot fit.
std::optional<std::string> ligne_de_requete(Objet evenement, const std::optional<Hote>& hote,
                                            std::size_t limite = limite_de_requete);

}  // namespace orvath::hook
