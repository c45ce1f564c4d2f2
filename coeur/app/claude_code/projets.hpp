#pragma once

// The user's git projects: the repositories one level below the usual
// project folders of the home folder, and the folders the screens name,
// ordered by recent activity, each with its git state and a one-line
// French summary.
//
// The discovery blocks on the file system and on git: it runs on a thread
// of its own, never on the master thread.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "coeur/app/claude_code/etat_git.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::claude_code {

// The folders below the home folder where projects are looked for, in
// order.
inline constexpr std::string_view racines_de_projets[] = {
    "Developer", "Projects", "Projets",   "Code",             "code",              "src",          "dev",
    "git",       "repos",    "workspace", "Documents/GitHub", "Documents/Projets", "source/repos", "IdeaProjects"};

struct OptionsDeDecouverte {
  OptionsGit git;
  // How many repositories have their state read at once (each read is
  // four git runs, one after the other); the list keeps its order whatever
  // the number.
  std::size_t lectures_simultanees = 8;
};

// At most `limite` repositories among the entries directly inside the
// search roots and the `extra` folders, newest activity first, each with
// its git state. Git runs only for the repositories kept.
std::vector<std::pair<std::string, EtatGit>> decouvrir_projets(const std::string& maison,
                                                               std::span<const std::string> extra,
                                                               std::uint64_t limite,
                                                               const OptionsDeDecouverte& options = {});

// The activity date of a candidate folder, seconds since 1970: the
// modification time of ".git/index", else of ".git", else the unknown
// date; nothing when the folder has no ".git".
std::optional<double> date_du_depot(const std::string& dossier);

// "{nom}, branche {branche} : {changements}", then " ; " and the distance
// to the upstream branch when there is one.
std::string resume_de_projet(std::string_view nom, std::string_view branche, const EtatGit& etat);

// One listed project, as "claude.projets" answers it.
struct ProjetClaude {
  std::string chemin;
  std::string nom;
  std::optional<std::string> branche;
  std::uint64_t avance = 0;
  std::uint64_t retard = 0;
  std::uint64_t modifies = 0;
  std::uint64_t prets = 0;
  std::uint64_t non_suivis = 0;
  std::uint64_t conflits = 0;
  std::optional<double> date_commit;  // seconds since 2001-01-01T00:00:00 UTC
  std::string sujet;
  std::optional<std::string> hebergeur;
  std::optional<std::string> resume;
  friend bool operator==(const ProjetClaude&, const ProjetClaude&) = default;
};

// The project of a discovered folder and its git state.
ProjetClaude completer_projet(std::string chemin, const EtatGit& etat);

// Its answer object: "chemin", "nom", "branche", "avance", "retard",
// "modifies", "prets", "nonSuivis", "conflits", "dateCommit" (milliseconds
// since 1970), "sujet", "hebergeur", "resume", absent options left out.
std::expected<donnees::Valeur, donnees::ErreurJson> projet_en_valeur(const ProjetClaude& projet);

}  // namespace orvath::coeur::claude_code
