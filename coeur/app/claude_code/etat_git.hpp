#pragma once

// The state of a git repository folder as the project list shows it, and
// the check of a repository's local settings for keys that make git run
// some other program. Both block on git: call them from a thread of their
// own, never from the master thread.
//
// Git runs in a folder only after its settings were checked and found
// clean, so that opening the project list never runs a command that a
// repository's own settings name.

#include "coeur/app/claude_code/execution_git.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvath::coeur::claude_code {

class MemoireDesDepots;

struct DerniereValidation {
  double date = 0;  // seconds since 1970-01-01T00:00:00 UTC
  std::string sujet;
  friend bool operator==(const DerniereValidation&, const DerniereValidation&) = default;
};

struct EtatGit {
  // Absent when the status could not be read; every count is then 0.
  std::optional<std::string> branche;
  std::uint64_t avance = 0;
  std::uint64_t retard = 0;
  std::uint64_t modifies = 0;    // work-tree column not a space
  std::uint64_t prets = 0;       // index column not a space
  std::uint64_t non_suivis = 0;
  std::uint64_t conflits = 0;
  std::optional<DerniereValidation> derniere_validation;
  std::optional<std::string> hebergeur;
  friend bool operator==(const EtatGit&, const EtatGit&) = default;
};

struct OptionsGit {
  // The absolute path of git; searched with `trouver_git` when absent.
  std::optional<std::string> programme;
  // The environment git's own is built from; the process's when absent.
  std::optional<Environnement> environnement_de_base;
  // Time limit of the settings listing: past it the folder counts as not
  // checked.
  std::chrono::milliseconds limite_reglages{5000};
  // Time limit of each state read (status, last commit, remote).
  std::chrono::milliseconds limite_etat{20000};
  // What is known of each repository from earlier reads, when given: while
  // a repository's git files are unchanged only its status is read again,
  // and the status too is taken from memory while nothing it is made from
  // has changed.
  std::shared_ptr<MemoireDesDepots> memoire;
};

// The verdict given to a folder whose settings could not be listed in time,
// the text with which the shell check names a folder never checked.
inline constexpr std::string_view reglages_non_verifies = "réglages git non vérifiés";

// The state of the repository folder. Its settings are checked first: when
// they name a key that runs commands (or cannot be checked), nothing is
// read and the state stays empty. Never fails.
EtatGit lire_etat_git(std::string_view dossier, const OptionsGit& options = {});

// The branch and counts of "git status --porcelain=v1 -b" output.
EtatGit lire_statut_porcelaine(std::string_view sortie);

// The last commit of "git log -1 --format=%ct|%s" output.
std::optional<DerniereValidation> lire_derniere_validation(std::string_view sortie);

// The display name of the hosting service of a remote URL, or its host, or
// nothing.
std::optional<std::string> nom_d_hebergeur(std::string_view url);

// A lower-cased settings key makes git run another program.
bool cle_git_dangereuse(std::string_view cle);

// For each folder, in order: nothing when it lies in no repository (within
// 64 folders up) or its repository's local settings are clean; else the
// first dangerous key, "réglages illisibles" when the settings could not be
// listed, or "réglages git non vérifiés" when git did not answer in time or
// the repository root lies beyond the 64 folders looked at.
std::vector<std::pair<std::string, std::optional<std::string>>> verifier_reglages_git(
    std::span<const std::string> dossiers, const OptionsGit& options = {});

}  // namespace orvath::coeur::claude_code
