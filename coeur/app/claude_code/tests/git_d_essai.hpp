#pragma once
// Git for tests on real repositories: a home folder of the test's own, no
// settings of the machine or the user, commits by a fixed author on the
// branch "main".

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "coeur/app/claude_code/execution_git.hpp"

namespace orvath::coeur::claude_code::essais {

// The environment the test's git runs in, its home at `maison`.
inline Environnement base_d_essai(const std::string& maison) {
  return {{"HOME", maison}, {"PATH", "/usr/bin:/bin"}, {"LC_ALL", "C"}};
}

// Runs `git` with `arguments` in `dossier` to set up a repository; with
// `date` (seconds since 1970), its commits are dated then.
inline std::expected<std::string, ErreurGit> git_d_essai(const std::string& git, const Environnement& base,
                                                         const std::string& dossier,
                                                         std::vector<std::string> arguments,
                                                         std::optional<std::int64_t> date = std::nullopt) {
  Environnement env = environnement_pour_git(base, true);
  env.emplace_back("GIT_AUTHOR_NAME", "A");
  env.emplace_back("GIT_AUTHOR_EMAIL", "a@example.org");
  env.emplace_back("GIT_COMMITTER_NAME", "A");
  env.emplace_back("GIT_COMMITTER_EMAIL", "a@example.org");
  if (date) {
    const std::string quand = std::to_string(*date) + " +0000";
    env.emplace_back("GIT_COMMITTER_DATE", quand);
    env.emplace_back("GIT_AUTHOR_DATE", quand);
  }
  arguments.insert(arguments.begin(), {"-c", "init.defaultBranch=main"});
  return executer_programme(git, arguments, dossier, env, std::chrono::seconds(20));
}

}  // namespace orvath::coeur::claude_code::essais
