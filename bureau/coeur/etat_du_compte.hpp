#pragma once
// The account state document of the core, as the host reads it.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <optional>

#include <boost/asio/awaitable.hpp>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur {
class Maitre;
}

namespace orvath::bureau {

// Sends "compte.etat" with "{}" to the core and reads the answer as JSON;
// nothing when it is not valid JSON.
boost::asio::awaitable<std::optional<donnees::ValeurRequete>> lire_etat_du_compte(const coeur::Maitre& maitre);

}  // namespace orvath::bureau
