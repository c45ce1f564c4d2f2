#pragma once
// The decision printed for the coding agent from the desktop program's
// reply to a permission request.

#include <optional>
#include <string>
#include <string_view>

namespace orvath::hook {

// Message given to the agent with a refusal.
inline constexpr std::string_view message_de_refus = "Refusé depuis Orvath.";

// The hook output for the agent (without its line feed), or nothing when the
// reply is not a JSON object whose "behavior" is the string "allow" or
// "deny". A refusal carries the fixed message; an approval carries the
// reply's "updatedPermissions" only when it is a non-empty array. Nothing
// else of the reply is copied.
std::optional<std::string> decision_depuis_reponse(std::string_view reponse);

}  // namespace orvath::hook
