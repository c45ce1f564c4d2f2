#pragma once

// The request line of the hook program as the supervision reads it: the
// agent's hook event and the terminal or editor that hosts the session,
// and the decision line written back to a waiting hook connection.
//
// Only the members named here are read; every other member of an event is
// ignored. A text member of the wrong JSON type reads as absent. Where a key
// repeats, its first occurrence counts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::claude_code {

// The terminal or editor hosting a session, found by the hook program
// among its parent processes.
struct Hote {
  std::int32_t pid = 0;
  std::string bundle_id;  // the executable path or the process name
  std::string nom;        // the display name
  friend bool operator==(const Hote&, const Hote&) = default;
};

enum class GenreDEvenement : std::uint8_t {
  SessionStart,
  UserPromptSubmit,
  PreToolUse,
  PostToolUse,  // "PostToolUse" and "PostToolUseFailure"
  Stop,
  Notification,
  PermissionRequest,
  SessionEnd,
};

// What the supervision keeps of one hook event.
struct EvenementCrochet {
  std::string session_id;  // never empty
  std::string cwd;         // empty when the event has none
  std::optional<std::string> transcript_path;         // Stop only
  std::optional<std::string> last_assistant_message;  // Stop only
  GenreDEvenement genre = GenreDEvenement::SessionStart;
  // PreToolUse, PostToolUse and PermissionRequest.
  std::optional<std::string> tool_use_id;
  // PreToolUse and PermissionRequest: the tool ("outil" when the event
  // names none) and the texts of its input.
  std::string outil;
  std::string resume;
  std::string detail;
  // PostToolUse: the event was "PostToolUseFailure".
  bool echec = false;
  // Notification.
  std::string notification_type;

  bool est_demande() const noexcept { return genre == GenreDEvenement::PermissionRequest; }
};

// One request line: the event object and the host when it reads.
struct RequeteCrochet {
  donnees::Valeur evenement;
  std::optional<Hote> hote;
};

// Nothing unless the line is one JSON object holding an "event" object. A
// "host" that does not read as a host (object with "bundleID", "name" and a
// signed 32-bit "pid", or the array [pid, bundleID, name]) is dropped.
std::optional<RequeteCrochet> lire_requete_crochet(std::string_view ligne);

// A host in object or array form; nothing otherwise.
std::optional<Hote> lire_hote(const donnees::Valeur& valeur);

// Nothing unless "session_id" is a non-empty text and "hook_event_name" one
// of the nine event names, byte for byte.
std::optional<EvenementCrochet> lire_evenement_crochet(const donnees::Valeur& evenement);

// The event's "permission_suggestions" when it is a list of at least one
// element, unchanged.
std::optional<donnees::Valeur> suggestions_de_l_evenement(const donnees::Valeur& evenement);

// The activity text of a session: the tool, " : " and the summary, or the
// tool alone when the summary is empty.
std::string activite_d_outil(const EvenementCrochet& evenement);

// The decision line, compact and followed by a line feed:
// {"behavior":"deny"}, {"behavior":"allow"}, or {"behavior":"allow",
// "updatedPermissions":…} with the suggestions as received.
std::string ligne_de_decision(bool refuse, const std::optional<donnees::Valeur>& suggestions);

// The line of a request that gets no decision.
inline constexpr std::string_view ligne_sans_decision = "{}\n";

}  // namespace orvath::coeur::claude_code
