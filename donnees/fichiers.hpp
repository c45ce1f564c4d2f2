// Small file helpers under the store: whole-file reads, the atomic durable
// write, folder flushes and path components as the platform gives them.
//
// Every descriptor is opened close-on-exec. State files are created with
// mode 0600 and folders with mode 0700: they hold a person's data.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvath::donnees {

// A failed system call: its errno and the platform's wording of it.
struct ErreurSysteme {
  int code = 0;
  std::string texte;

  static ErreurSysteme depuis_errno(int code);
};

// Draws the 64-bit number that makes a temporary name unique. Injected by
// tests; the default draws from the operating system's random source.
using TirageAleatoire = std::function<std::uint64_t()>;
std::uint64_t tirage_systeme();

// The components of a path as the platform's path handling takes them:
// repeated separators and a trailing separator are ignored, "." is dropped
// unless it begins the path, a leading "/" is a component of its own.
// "a//b/." gives {"a", "b"}, "/x" gives {"/", "x"}, "./a" gives {".", "a"}.
std::vector<std::string> composants_du_chemin(const std::filesystem::path& chemin);

// The last component when it is a plain name; empty for "..", a leading
// ".", the root and the empty path. Raw bytes, not checked as UTF-8.
std::string nom_brut(const std::filesystem::path& chemin);

// The folder that holds `chemin`: its parent, or "." when it has none.
std::filesystem::path dossier_du_fichier(const std::filesystem::path& chemin);

// Size and modification time of a file (following symbolic links), used
// to tell whether a file changed between two looks at it.
struct Horodatage {
  std::uint64_t taille = 0;
  std::int64_t secondes = 0;
  std::uint32_t nanosecondes = 0;

  bool operator==(const Horodatage&) const = default;
};

// Absent when the metadata cannot be taken or is out of range.
std::optional<Horodatage> lire_horodatage(const std::filesystem::path& chemin);

// Whether something (file, folder, link target) lies at `chemin`.
bool existe(const std::filesystem::path& chemin);

// Reads the whole file.
std::expected<std::vector<std::uint8_t>, ErreurSysteme> lire_octets_fichier(
    const std::filesystem::path& chemin);

// Creates `dossier` with its missing ancestors, mode 0700; each folder
// created is flushed into its parent so that it survives a crash.
std::expected<void, ErreurSysteme> creer_dossiers(const std::filesystem::path& dossier);

// The atomic durable write. Creates the folder when its metadata cannot be
// taken, writes the bytes to a new temporary file of the same folder named
// ".{nom}.{pid}-{16 hex digits}.tmp" (created exclusively, mode 0600),
// flushes it to disk, then renames it over `chemin`. On any failure the
// temporary name is removed and the first error is answered: the former
// file is then untouched. The folder itself is not flushed here.
std::expected<void, ErreurSysteme> ecrire_octets_fichier(const std::filesystem::path& chemin,
                                                         std::span<const std::uint8_t> octets);
std::expected<void, ErreurSysteme> ecrire_octets_fichier(const std::filesystem::path& chemin,
                                                         std::span<const std::uint8_t> octets,
                                                         const TirageAleatoire& tirage);

// Flushes a folder's entries to disk (fsync on the folder, retried while
// interrupted). Every failure is ignored.
void ecrire_fichier_durable(const std::filesystem::path& dossier);

// `ecrire_octets_fichier`, then, on success, the flush of the file's folder
// (whose failure is ignored). Answers the write's error.
std::expected<void, ErreurSysteme> ecrire_fichier_durable_avec_dossiers(
    const std::filesystem::path& chemin, std::span<const std::uint8_t> octets);

// Whether `nom` has the shape of a temporary name made by
// `ecrire_octets_fichier`; gives the writer's process identifier.
std::optional<std::int64_t> processus_du_temporaire(std::string_view nom);

// Removes from `dossier` (not below it) the temporary files that a writer
// left behind when it was killed: those whose writer process no longer
// exists. Temporaries of live processes, this one included, are kept, since
// their writer may be in the middle of its write. Answers how many were
// removed. Readers never look at temporary names, so a stray one is only
// wasted space until this runs.
std::size_t retirer_temporaires_abandonnes(const std::filesystem::path& dossier);

}  // namespace orvath::donnees
