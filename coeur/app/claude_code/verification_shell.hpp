#pragma once

// The check of a shell command line that no rule matched: it splits the
// line, follows the "cd" commands, judges the redirections, then each
// simple command word by word against the safe-command tables, asks the
// git settings of the folders for git commands and adds the build and test
// notices. It never runs anything.

#include "coeur/app/claude_code/verdict.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace orvath::coeur::claude_code {

struct ContexteShell {
  // The git settings verdicts of the folders; none means no folder was
  // checked.
  const ReglagesGitDesDossiers* reglages_git = nullptr;
  // The project's code was changed by an approved tool use.
  bool code_modifie = false;
  // No build or test approved yet in this folder for this session.
  bool premiere_fois = true;

  // The git settings lookup of a folder: nothing when it was checked and
  // found clean, the key that runs commands, or "réglages git non
  // vérifiés" for a folder never checked.
  std::optional<std::string> recherche_git(std::string_view dossier) const;
};

// The verdict of the command line in the resolved project folder.
std::optional<VerdictDeRisque> analyser_commande_shell(std::string_view ligne, std::string_view projet,
                                                       const ContexteShell& contexte);

// The word, taken from `dossier`, names a path inside the project, and no
// symbolic link inside the project leads it out.
bool chemin_dans_le_projet(std::string_view mot, std::string_view dossier, std::string_view projet);

// The resolved path of the word without the project's part: for a path
// inside the project it begins with "/".
std::string chemin_relatif_au_projet(std::string_view mot, std::string_view dossier, std::string_view projet);

// The word resolved as it is when absolute, else from `dossier`.
std::string joindre_et_resoudre(std::string_view mot, std::string_view dossier);

// A dangerous new verdict replaces the pending one; another fills it only
// when it is empty, so the first one found wins.
void fusionner_verdict(VerdictDeRisque nouveau, std::optional<VerdictDeRisque>& en_suspens);

}  // namespace orvath::coeur::claude_code
