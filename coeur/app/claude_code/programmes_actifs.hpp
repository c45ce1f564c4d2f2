#pragma once

// The programs running on the machine, by their executable names, read
// from the Linux process file system; the desktop's activity detection
// compares the names with its own list. It needs no rights beyond reading
// what the user may read there, and never fails: what cannot be read gives
// fewer entries. It blocks on the file system: run it off the window's
// thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::coeur::claude_code {

struct ProgrammeEnCours {
  std::string nom;     // the executable's name
  std::string chemin;  // the path the name was taken from
  friend bool operator==(const ProgrammeEnCours&, const ProgrammeEnCours&) = default;
};

// For each process folder of `racine` ("/proc"), in the listing's order:
// the entry of its executable's link, then the entry of its first
// command-line argument when that holds a "/" or a "\". Duplicates kept.
std::vector<ProgrammeEnCours> lister_programmes(const std::string& racine = "/proc");

// The last piece of the path split at "/" and "\", without a final ".exe"
// or ".EXE" when longer than that; nothing when the piece is empty.
std::optional<ProgrammeEnCours> nom_de_programme(std::string chemin);

}  // namespace orvath::coeur::claude_code
