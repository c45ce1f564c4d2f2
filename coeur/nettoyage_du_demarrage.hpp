#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

namespace orvath::coeur {

// How long an entry of "orvath-envoi" is kept.
inline constexpr std::chrono::seconds age_maximal_des_envois{86400};

// The cleanup made on the first start of a data folder in the process.
// Removes "Temporaire" in the data folder with its content, and the
// temporary files that killed writers left in the data folder or below it
// (those of live processes stay). Unless
// `temporaire_systeme` is nothing (the platform asked to leave the system
// temporary folder alone): in that folder removes "communautes" and
// "communautes-ouverts" with their content, and in "orvath-envoi" every
// entry modified more than 86,400 whole seconds before `maintenant` or
// after it. The system temporary folder is shared with other users: only
// entries owned by this user, as `lstat` reports them, are touched; a link
// is removed as a link and never followed; an entry whose status cannot be
// read is left. Every failure is ignored.
void nettoyer_au_demarrage(const std::filesystem::path& dossier,
                           const std::optional<std::filesystem::path>& temporaire_systeme,
                           std::chrono::system_clock::time_point maintenant);

// Whether the cleanup removes an entry of "orvath-envoi" modified at
// `modification`.
bool envoi_perime(std::chrono::system_clock::time_point modification, std::chrono::system_clock::time_point maintenant);

}  // namespace orvath::coeur
