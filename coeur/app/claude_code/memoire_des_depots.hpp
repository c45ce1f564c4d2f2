#pragma once

// What the project list remembers of each repository between two lists:
// the facts that depend only on the repository's git folder and on git's
// settings files (the local settings verdict, the last commit, the origin's
// hosting service), under a fingerprint of those files. While the
// fingerprint holds, only "git status" may run again for the repository,
// and only when the survey of what it reads (below) has changed.
//
// The fingerprint takes, for each file, whether it exists, its inode, size,
// and modification and change times to the nanosecond: the repository's
// "config", "config.worktree", "HEAD", "packed-refs", "shallow", the
// older remote files "remotes/origin" and "branches/origin", and the branch
// file that HEAD names, and the user's global git settings files.
// A repository whose ".git" is not a folder (a linked work tree, a
// submodule) is never remembered, nor one whose fingerprinted files changed
// within the last `marge_de_course` seconds. Safe from any thread.
//
// The status output itself is remembered too, under a survey of everything
// it is made from: the name and stat data (device, inode, mode, size,
// modification and change times) of every entry of the work tree and of the
// repository's references, index and ignore files, the user's ignore and
// attributes files, the git program, and the environment git runs in. Git
// itself tells an unchanged file by the same stat data and an unchanged
// folder listing by the folder's times. A survey is trusted only when every
// entry's times lie some seconds in the past: a file written twice within
// one tick of the file system's clock keeps its times, the same race git
// guards against for its index.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "coeur/app/claude_code/execution_git.hpp"
#include "protocole/hachage.hpp"

namespace orvath::coeur::claude_code {

struct DerniereValidation;

struct EmpreinteDeFichier {
  bool existe = false;
  std::uint64_t inode = 0;
  std::int64_t taille = 0;
  std::int64_t modification_s = 0, modification_ns = 0;
  std::int64_t changement_s = 0, changement_ns = 0;
  friend bool operator==(const EmpreinteDeFichier&, const EmpreinteDeFichier&) = default;
};

using EmpreinteDeDepot = std::vector<EmpreinteDeFichier>;

// The fingerprint of the repository at `dossier` (whose ".git" must be a
// folder) under the environment git sees; nothing otherwise.
std::optional<EmpreinteDeDepot> empreinte_de_depot(const std::string& dossier, const Environnement& environnement);

struct FaitsDuDepot {
  std::optional<std::string> verdict;  // the settings check's
  std::optional<std::string> derniere_validation_brute;  // "git log" output
  std::optional<std::string> origine;                    // "git remote get-url origin" output
};

// What "git status" in a repository is made from, surveyed before it runs.
struct ReleveDuStatut {
  protocole::Empreinte empreinte{};  // SHA-256 of every entry's name and stat data
  // No entry changed within `marge_de_course` seconds before the survey.
  bool fiable = false;
  friend bool operator==(const ReleveDuStatut&, const ReleveDuStatut&) = default;
};

// Seconds within which a change may leave a file's times as they were.
inline constexpr double marge_de_course = 3.0;
// Entries surveyed at most in one repository; a larger one runs git every
// time.
inline constexpr std::size_t entrees_relevees_au_plus = 20'000;

// The survey of the repository at `dossier` for a status run by `programme`
// under `environnement`, `maintenant` being the wall-clock time in seconds
// since 1970. Nothing when the answer cannot be proved by stat data: ".git"
// is not a folder, the work tree holds another repository or a submodule, a
// settings file names ignore or attributes files of its own or includes
// another, more than `plafond` entries, or a folder that cannot be listed.
std::optional<ReleveDuStatut> releve_du_statut(const std::string& dossier, const Environnement& environnement,
                                               const std::string& programme, double maintenant,
                                               std::size_t plafond = entrees_relevees_au_plus);

class MemoireDesDepots {
 public:
  // Wall-clock time in seconds since 1970.
  using Horloge = std::function<double()>;
  explicit MemoireDesDepots(Horloge horloge = {});

  std::optional<FaitsDuDepot> chercher(const std::string& dossier, const EmpreinteDeDepot& empreinte) const;
  // Remembers the facts; a fingerprint with a file changed within
  // `marge_de_course` seconds of the clock replaces nothing and is
  // forgotten.
  void retenir(const std::string& dossier, EmpreinteDeDepot empreinte, FaitsDuDepot faits);

  // The status output last remembered under this very survey.
  std::optional<std::string> statut_connu(const std::string& dossier, const ReleveDuStatut& releve) const;
  // Remembers a status output; a survey that is not trusted replaces
  // nothing and is forgotten.
  void retenir_statut(const std::string& dossier, const ReleveDuStatut& releve, std::string sortie);

  double maintenant() const;

 private:
  Horloge horloge_;
  mutable std::mutex verrou_;
  std::unordered_map<std::string, std::pair<EmpreinteDeDepot, FaitsDuDepot>> depots_;
  std::unordered_map<std::string, std::pair<protocole::Empreinte, std::string>> statuts_;
};

}  // namespace orvath::coeur::claude_code
