#pragma once

// The archive of the agent's past sessions: one summary a transcript, found
// in the folders directly inside the agent's projects folder
// ("~/.claude/projects"), grouped by project folder and ordered newest
// first. Summaries are kept between scans in caches that the caller owns,
// so that a transcript whose length has not changed is not read again.
//
// A scan blocks on the file system: it runs on a thread of its own and
// works only on the copies of the caches that it was handed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvath::coeur::claude_code {

// The unknown date, 0000-12-30T00:00:00 UTC in seconds from 1970: it sorts
// before every real date.
inline constexpr double date_inconnue = -62'135'769'600.0;

// The summary of one transcript.
struct SessionArchivee {
  std::string id;       // the file name without its extension
  std::string fichier;  // the transcript's path (invalid UTF-8 replaced)
  std::string cwd;      // the working folder, as the transcript gives it
  std::string projet;   // the working folder cut before the agent's worktree folder
  std::string titre;    // at most 120 user-perceived characters
  std::optional<std::string> copie;    // the worktree's name
  std::optional<std::string> branche;  // the git branch
  double date = date_inconnue;         // last activity, seconds since 1970
  std::uint64_t taille = 0;            // the transcript's length when summed up
  friend bool operator==(const SessionArchivee&, const SessionArchivee&) = default;
};

struct GroupeDeSessions {
  std::string projet;
  std::vector<SessionArchivee> sessions;  // newest first
  friend bool operator==(const GroupeDeSessions&, const GroupeDeSessions&) = default;
};

// What a scan keeps for the next one. Entries are never removed.
struct CachesDeLArchive {
  // The summary last made from each file, by `fichier`.
  std::unordered_map<std::string, SessionArchivee> resumes_connus;
  // The length at which each file was last searched for a worktree
  // written in Windows form.
  std::unordered_map<std::string, std::uint64_t> chemins_examines;
};

struct ArchiveDesSessions {
  std::vector<GroupeDeSessions> groupes;
  CachesDeLArchive caches;
};

// Scans the projects folder with the caller's copies of the caches and
// gives the groups with the updated caches. An unlistable projects folder
// gives no group and the caches unchanged.
ArchiveDesSessions parcourir_archive(const std::string& dossier_projets, CachesDeLArchive caches);

// The summary of one transcript from its first 262,144 and last 524,288
// bytes, `taille` 0; nothing when no working folder is found.
std::optional<SessionArchivee> resumer_session(const std::string& chemin);

// Groups by `projet`, sessions newest first, groups by their newest
// session; both sorts stable.
std::vector<GroupeDeSessions> grouper_sessions(std::vector<SessionArchivee> sessions);

// A path in Windows form cut at the agent's worktree folder
// ("\.claude\worktrees\"): the project folder before it and the worktree's
// name after it (none when nothing follows); nothing without that folder.
struct CopieDeTravail {
  std::string projet;
  std::optional<std::string> copie;
  friend bool operator==(const CopieDeTravail&, const CopieDeTravail&) = default;
};
std::optional<CopieDeTravail> decouper_copie_windows(std::string_view chemin);

// The order in which the live sessions are listed: the later activity
// first (over the total order of reals), then, for equal activities, the
// session id in descending byte order.
bool precede_parmi_les_sessions_vivantes(double activite_a, std::string_view id_a, double activite_b,
                                         std::string_view id_b);

// The total order of 64-bit reals (-NaN < -inf < ... < -0 < +0 < ... <
// +inf < +NaN), as a signed key.
std::int64_t cle_d_ordre_total(double x);

}  // namespace orvath::coeur::claude_code
