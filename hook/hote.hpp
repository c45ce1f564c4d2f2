#pragma once
// Host detection: the terminal or code editor in which the coding agent
// runs, found by walking up the parent processes through /proc and taking
// the nearest ancestor whose program name is in a fixed table.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::hook {

// Written in the request line as {"bundleID", "name", "pid"}.
struct Hote {
  std::string bundle_id;  // executable path, or the process name when the link is unreadable
  std::string nom;        // display name from the table
  std::int32_t pid = 0;
};

// One process examined, nearest first.
struct Ancetre {
  std::string nom_affiche;              // table's display name, else the program name
  std::optional<std::string> identite;  // exe link target, else comm text; absent when empty
  std::int32_t pid = 0;
  bool connu = false;                   // the program name is in the table
};

// At most this many processes are examined.
inline constexpr std::size_t ancetres_au_plus = 32;

// The host of the running program, starting from its parent process.
// Only reads /proc; never fails (no host at worst).
std::optional<Hote> chercher_hote();

// The same walk from process `pid` in a /proc tree rooted at `racine_proc`.
std::optional<Hote> chercher_hote_depuis(std::int32_t pid, std::string_view racine_proc);

// The records of the walk, nearest first.
std::vector<Ancetre> remonter_ancetres(std::int32_t pid, std::string_view racine_proc);

// The program name of an identity: its last path component (an identity
// of only "/" gives "/"), without a final ".exe" in any case.
std::string nom_de_programme(std::string_view identite);

// The table's display name for a program name, matched exactly after full
// Unicode lower-casing.
std::optional<std::string_view> nom_affiche_connu(std::string_view nom_programme);

// The parent process id from the text of /proc/<pid>/stat.
std::optional<std::int32_t> parent_depuis_stat(std::string_view stat);

}  // namespace orvath::hook
