#pragma once
// The sample mode's own folders: one private folder of this user, where
// the painted sample photos are kept ("expressions") and where the screens
// stage the files that a sample request consumes ("depot": recordings,
// ephemeral media, story pictures). Nothing of the sample mode is written
// anywhere else.
//
// The private folder is "orvath-exemple" in XDG_RUNTIME_DIR when it is set
// and not empty, else "orvath-exemple-<uid>" in the system's temporary
// folder, as the sample mode's instance folder is chosen. Each folder is
// created 0700 when missing (whatever the umask) and refused when it is a
// link, not a folder, another user's, or open to others.
//
//   auto photos = sous_dossier_exemple("expressions");   // or the French error
//   retirer_du_depot(chemin_recu);   // removes only a file staged in "depot"
//
// Callable from any thread; nothing here holds a lock.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "bureau/instance.hpp"

namespace orvath::bureau::exemple {

// The private folder's path for an environment (nothing is created).
std::filesystem::path chemin_du_dossier_exemple(const EnvironnementDInstance& environnement);

// The private folder, created and checked, or the text of what is wrong.
std::expected<std::filesystem::path, std::string> dossier_exemple(
    const EnvironnementDInstance& environnement = environnement_d_instance());

// A folder `nom` inside the private folder, created and checked the same
// way.
std::expected<std::filesystem::path, std::string> sous_dossier_exemple(
    std::string_view nom, const EnvironnementDInstance& environnement = environnement_d_instance());

// The staging folder "depot" of the private folder.
inline std::expected<std::filesystem::path, std::string> dossier_de_depot(
    const EnvironnementDInstance& environnement = environnement_d_instance()) {
  return sous_dossier_exemple("depot", environnement);
}

// Removes the file `chemin` that a sample request names, only when it lies
// inside `depot` or below it: its folder is taken as its canonical path,
// the last component must be a plain name (not "." or ".."), and the entry
// is removed as it is (a link goes as a link, its target stays; a folder
// is never removed). True when an entry was removed; any other case,
// failures included, changes nothing.
bool retirer_du_depot(std::string_view chemin, const std::filesystem::path& depot);

// The same against the staging folder of the process's environment; false
// when that folder cannot be made.
bool retirer_du_depot(std::string_view chemin);

}  // namespace orvath::bureau::exemple
