// The private temporary folder of this user, and fresh temporaries in it.
// Every part of the program that needs a folder of its own outside the data
// folder (the sample mode's instance folder, the temporaries of later
// features) takes it from here rather than making one in the shared
// temporary folder by hand.
//
// The folder named <nom> is "$XDG_RUNTIME_DIR/<nom>" when XDG_RUNTIME_DIR is
// set and not empty (a folder of this user alone, by the standard), else
// "<temp>/<nom>-<uid>" in the system's temporary folder. It is created with
// mode 0700 when missing; a folder that exists must be a real folder (a
// link is refused, never followed) owned by this user and closed to every
// other user, or it is refused with a French error.
//
//   auto dossier = donnees::dossier_temporaire_prive("orvath-exemple-instance");
//   if (!dossier) return std::unexpected(dossier.error());
//   auto travail = donnees::creer_temporaire_exclusif(*dossier, "import");
#pragma once

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvath::donnees {

// What the folder's place depends on, read from the process by
// `environnement_temporaire` (given by tests).
struct EnvironnementTemporaire {
  std::optional<std::string> xdg_runtime_dir;
  std::filesystem::path temporaire;  // the system's temporary folder
  uid_t utilisateur = 0;
};

EnvironnementTemporaire environnement_temporaire();

// Where the private folder <nom> lies (nothing is created or checked).
std::filesystem::path chemin_temporaire_prive(std::string_view nom, const EnvironnementTemporaire& environnement);

// Creates `chemin` with mode 0700 when missing (its parent must exist), then
// checks it: a folder, not a link, of this user, with no access for group
// or others.
std::expected<void, std::string> verifier_dossier_prive(const std::filesystem::path& chemin);

// The private folder <nom> of this process's user, created and checked.
std::expected<std::filesystem::path, std::string> dossier_temporaire_prive(std::string_view nom);

// A new folder "<prefixe>-XXXXXX" inside `parent`, created exclusively with
// mode 0700 (mkdtemp), so that it is never one that existed before.
std::expected<std::filesystem::path, std::string> creer_temporaire_exclusif(const std::filesystem::path& parent,
                                                                            std::string_view prefixe);

}  // namespace orvath::donnees
