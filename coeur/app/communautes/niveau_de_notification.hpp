#pragma once

// The notification level of a community and of each of its rooms ("level"
// of the notification settings).

#include <cstdint>
#include <expected>
#include <string_view>

#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::communautes {

enum class NiveauDeNotification : std::uint8_t { Tout, Mentions, Rien };

// "tout", "mentions", "rien".
std::string_view nom_du_niveau(NiveauDeNotification niveau) noexcept;

// A text naming the level exactly, or a one-entry object whose key names it
// (its value ignored). Another text: "unknown variant `{}`, expected one of
// `tout`, `mentions`, `rien`"; an object of another size: "une valeur
// d'énumération attendu, un objet trouvé"; another kind: the same wording
// with its kind.
std::expected<NiveauDeNotification, donnees::ErreurJson> lire_niveau_de_notification(
    donnees::Valeur valeur);

}  // namespace orvath::coeur::communautes
