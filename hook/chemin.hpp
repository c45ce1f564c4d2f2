#pragma once
// Where the hook socket lives.
//
// One rule for both sides: the desktop program listens, and the hook
// program connects, at "orvath/crochet.sock" under XDG_RUNTIME_DIR, else
// XDG_CACHE_HOME, else the home folder's ".cache". A data folder given to
// the desktop program with "--donnees" does not move the socket: the hook
// program takes no arguments and only shares the agent's environment, so a
// socket inside the data folder could never be found. A copy of the desktop
// program that must not meet the user's own runs with its own
// XDG_RUNTIME_DIR, which the agents it starts inherit.

#include <optional>
#include <string>
#include <string_view>

namespace orvath::hook {

// What the path depends on. A variable is absent when it is unset or not
// valid UTF-8; it may be present and empty.
struct EnvironnementDuChemin {
  std::optional<std::string_view> xdg_runtime_dir;
  std::optional<std::string_view> xdg_cache_home;
  std::optional<std::string_view> home;
  // The home folder of the real user in the password database, as UTF-8
  // (invalid sequences replaced); absent when there is no entry.
  std::optional<std::string> (*dossier_du_compte)() = nullptr;
};

// The variables of this process, with the password-database lookup.
EnvironnementDuChemin environnement_du_processus();

// The home folder of the real user id from the password database.
std::optional<std::string> dossier_du_compte_reel();

// The socket path: the first of XDG_RUNTIME_DIR (when not empty),
// XDG_CACHE_HOME (when not empty), then the home folder followed by
// "/.cache" (HOME even when empty, else the password entry, else ""), with
// "/orvath/crochet.sock" appended. Not checked against the address limit:
// the connection refuses what does not fit.
std::string chemin_du_socket(const EnvironnementDuChemin& environnement);

}  // namespace orvath::hook
