#pragma once

// Running the outside git program. Every run: an absolute program path,
// "core.fsmonitor" switched off on the command line (so that no settings
// file can make git start a monitor command), standard input and error on
// /dev/null, its own process group, and a time limit after which git and
// whatever it started are killed.

#include <chrono>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvath::coeur::claude_code {

using Environnement = std::vector<std::pair<std::string, std::string>>;

struct ErreurGit {
  enum class Genre {
    introuvable,    // no git program found
    lancement,      // the program could not be started
    echec,          // it ended with a failure status
    delai_depasse,  // it did not end within the time limit
  };
  Genre genre;
  std::string message;
};

// The absolute path of git: the first absolute entry of PATH, then
// "/usr/bin", "/usr/local/bin" and "/bin", that holds a regular file "git"
// with an execute bit. Relative entries of PATH (and the empty entry, the
// current folder) are passed over: a folder being inspected must never
// supply the program that inspects it. `chemin_de_recherche` stands for
// PATH when given; an absent or non-UTF-8 PATH counts as empty.
std::optional<std::string> trouver_git(std::optional<std::string_view> chemin_de_recherche = std::nullopt);

// The environment of the process, in the order the system gives it.
Environnement environnement_du_processus();

// The environment of a git run built from `base`: every variable whose
// name begins with "GIT_" left out (the repository looked at is the one of
// the folder, whatever the program's own environment says), then
// GIT_CONFIG_NOSYSTEM=1, GIT_OPTIONAL_LOCKS=0, GIT_TERMINAL_PROMPT=0, and
// GIT_CONFIG_GLOBAL=/dev/null when `sans_reglages_globaux`.
Environnement environnement_pour_git(const Environnement& base, bool sans_reglages_globaux);

// Runs `programme` (an absolute path; its last part is the name it is
// given) with the arguments in `dossier` and
// exactly `environnement`; gives its standard output, invalid UTF-8
// replaced by U+FFFD, when it ends with success within `limite`.
std::expected<std::string, ErreurGit> executer_programme(const std::string& programme,
                                                          std::span<const std::string> arguments,
                                                          std::string_view dossier,
                                                          const Environnement& environnement,
                                                          std::chrono::milliseconds limite);

// Runs git (the given absolute path, else `trouver_git`) with
// "-c core.fsmonitor=false" before the arguments.
std::expected<std::string, ErreurGit> executer_git(std::span<const std::string> arguments, std::string_view dossier,
                                                    const Environnement& environnement,
                                                    std::chrono::milliseconds limite,
                                                    const std::optional<std::string>& programme = std::nullopt);

}  // namespace orvath::coeur::claude_code
