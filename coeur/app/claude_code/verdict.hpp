#pragma once

// The risk verdict of one tool use of the coding agent, judged before
// anybody answers its permission request, and the risk memory that the
// verdict reads (what approved tool uses wrote, where builds were approved).

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace orvath::coeur::claude_code {

// A risk: the French label shown to the user, and whether it names a
// destructive or security-relevant act. No risk is an empty optional.
struct VerdictDeRisque {
  std::string libelle;
  bool dangereux = false;
  friend bool operator==(const VerdictDeRisque&, const VerdictDeRisque&) = default;
};

// What approved tool uses did, as folder keys (`cle_de_dossier`).
struct MemoireDeRisque {
  // Folders that approved tool uses wrote to.
  std::set<std::string, std::less<>> chemins_modifies;
  // By session id, the folders where the user approved a build or test.
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> dossiers_compiles;
};

// The verdicts of the git settings check by folder: no text when nothing in
// the repository's settings runs commands, else the first key that does
// (or the reason it could not be checked). A folder without an entry was
// never checked.
using ReglagesGitDesDossiers = std::map<std::string, std::optional<std::string>, std::less<>>;

// What the verdict reads of the supervision's state.
struct ContexteDeRisque {
  // The user's home folder.
  std::string_view dossier_personnel;
  // The program's data folder in use (may differ from the default one);
  // empty when unknown.
  std::string_view dossier_de_donnees;
  const MemoireDeRisque& memoire;
  const ReglagesGitDesDossiers& reglages_git;
};

// The verdict of the tool use: `outil` the tool name, `detail` the main
// field of its input (cut with the marker "… texte coupé" when too long),
// `cwd` the session's folder as the agent gave it. Never fails; reads the
// file system (link status, canonical paths) but changes nothing.
std::optional<VerdictDeRisque> evaluer_risque(const ContexteDeRisque& contexte, std::string_view outil,
                                              std::string_view detail, std::string_view cwd,
                                              std::string_view session_id);

// The tool use may write files: the file-writing tools, and shell commands
// that cannot be read, redirect output to a file, or run a command that
// writes.
bool ecrit_des_fichiers(std::string_view outil, std::string_view detail);

// Notes in the memory the folders that an approved tool use wrote to: the
// session's folder, and the folders of the paths it names.
void noter_chemins_modifies(MemoireDeRisque& memoire, std::string_view cwd, std::string_view outil,
                            std::string_view detail);

}  // namespace orvath::coeur::claude_code
