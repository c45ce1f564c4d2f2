#pragma once

// What the project list remembers of each repository between two lists:
// the facts that depend only on the repository's git folder and on git's
// settings files (the local settings verdict, the last commit, the origin's
// hosting service), under a fingerprint of those files. While the
// fingerprint holds, only "git status" runs again for the repository; the
// working tree's changes are always read afresh, since no cheap file time
// tells them.
//
// The fingerprint takes, for each file, whether it exists, its inode, size,
// and modification and change times to the nanosecond: the repository's
// "config", "config.worktree", "HEAD", "packed-refs", "shallow" and the
// branch file that HEAD names, and the user's global git settings files.
// A repository whose ".git" is not a folder (a linked work tree, a
// submodule) is never remembered. Safe from any thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "coeur/app/claude_code/execution_git.hpp"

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

class MemoireDesDepots {
 public:
  std::optional<FaitsDuDepot> chercher(const std::string& dossier, const EmpreinteDeDepot& empreinte) const;
  void retenir(const std::string& dossier, EmpreinteDeDepot empreinte, FaitsDuDepot faits);

 private:
  mutable std::mutex verrou_;
  std::unordered_map<std::string, std::pair<EmpreinteDeDepot, FaitsDuDepot>> depots_;
};

}  // namespace orvath::coeur::claude_code
