#pragma once
// The account state document of the core, as the host reads it.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur {
class Maitre;
}

namespace orvath::bureau {

class ArretDuCoeur;

// The start's error for an account that is there but cannot open, before
// the state's problem text.
inline constexpr std::string_view texte_compte_ne_s_ouvre_pas = "Le compte de cet ordinateur ne s'ouvre pas : ";

// Sends "compte.etat" with "{}" to the core and reads the answer as JSON
// (`etat` empty when it is not valid JSON). The reader may outlive the
// core: `arrete` when the stop came before the answer (nothing is posted
// once it is announced).
struct LectureDeLEtat {
  bool arrete = false;
  std::optional<donnees::ValeurRequete> etat;
};
boost::asio::awaitable<LectureDeLEtat> lire_etat_du_compte(const coeur::Maitre& maitre, ArretDuCoeur& arret);

// For an account that is not ready to open: the error to show when the
// state is an object whose "probleme" is a text ("Le compte de cet
// ordinateur ne s'ouvre pas : " and that text); nothing otherwise, which
// means there is no account.
std::optional<std::string> erreur_du_compte_ferme(const std::optional<donnees::ValeurRequete>& etat);

}  // namespace orvath::bureau
