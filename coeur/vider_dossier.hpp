#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>

namespace orvath::coeur {

// What the reset of the account's local data keeps in the data folder: what
// belongs to the computer rather than to the account (the self-update
// folder, the assistant's local models and voice, the hook socket), and the
// running program's own lock, door and log, which a reset made while the
// program runs must not pull from under it.
inline constexpr std::array<std::string_view, 10> noms_gardes_a_la_remise_a_zero = {
    "MisesAJour", "Veyla",      "Modeles", "voice",       "voice.sock", "hook.sock", "calcul-llama.txt",
    "orvath-bureau.verrou", "orvath-bureau.porte", "orvath.log",
};

// Removes every entry of `dossier` whose name is not, byte for byte, one of
// `gardes` (a name that is not valid UTF-8 is never kept); a folder goes with
// its content, a symbolic link goes as a link and is never followed. The
// folder itself stays. Never fails: answers the number of entries removed
// (0 when the folder cannot be opened); entries that cannot be removed stay.
std::size_t vider_dossier_sauf(const std::filesystem::path& dossier, std::span<const std::string_view> gardes);

}  // namespace orvath::coeur
