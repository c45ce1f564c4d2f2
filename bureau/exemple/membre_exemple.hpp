#pragma once
// One member of a sample community: name, portrait, presence, status,
// last-seen text and profile appearance.

#include <cstdint>
#include <optional>
#include <string_view>

#include "bureau/exemple/etat_exemple.hpp"

namespace orvath::bureau::exemple {

// Takes one identifier. Presence: offline (4) when not connected;
// connected, "Salomé" is away (1), "Noé" busy (2), anyone else online (0).
// The last-seen text of "Yanis", "Timéo", "Ambre" and "Maëlle" is kept only
// while they are offline. The appearance comes from the person's built-in
// theme file, when there is one that reads; badge kind 2 (none).
MembreExemple membre_exemple(EtatExemple& etat, std::string_view nom, std::optional<std::string_view> statut,
                             std::optional<std::uint32_t> couleur_nom, bool connecte);

}  // namespace orvath::bureau::exemple
