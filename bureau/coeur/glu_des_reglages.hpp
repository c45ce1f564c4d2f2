#pragma once
// Small desktop services behind the settings: the program's entries in the
// system's temporary folder (their size, and their clearing), the size of
// a folder, and a short date.
//
// Run on the caller's thread; what cannot be read counts 0 or is skipped,
// and nothing here fails.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvath::bureau {

// The system's temporary folder: TMPDIR, else "/tmp".
std::filesystem::path dossier_temporaire_du_systeme();

// The entries of `dossier` whose names begin with "orvath-" and not with
// "orvath-maj-", in the listing's order; an unreadable folder gives none.
std::vector<std::filesystem::path> entrees_temporaires(
    const std::filesystem::path& dossier = dossier_temporaire_du_systeme());

// Removes the temporary entries, never through a symbolic link and never
// what belongs to another user: a link is removed as a link; a folder of
// ours is emptied the same way, level by level, then removed; an entry
// owned by someone else is left, with what it holds. Failures are ignored.
void vider_les_entrees_temporaires(const std::vector<std::filesystem::path>& entrees);

// The bytes under a folder, never following a symbolic link (a link counts
// its own size); an unreadable entry or folder counts 0.
std::uint64_t taille_du_dossier(const std::filesystem::path& dossier);

// The bytes of the temporary entries, each followed when it is a link.
std::uint64_t taille_des_caches(const std::filesystem::path& dossier = dossier_temporaire_du_systeme());

// "12 mars 2026" in the local time zone. Above 1e11 the value counts
// milliseconds since 1970; otherwise seconds since 2001-01-01 UTC (its whole
// part). Not a number counts as 0; a date out of range gives "".
std::string date_courte(double date);

}  // namespace orvath::bureau
