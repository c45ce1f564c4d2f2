#pragma once
// The host's side of opening the account: turns a running core whose
// account is open into the host's handle `HoteDuCoeur`.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "bureau/coeur/arret_du_coeur.hpp"
#include "bureau/coeur/hote_du_coeur.hpp"

namespace orvath::coeur::compte {
class SuiviDuCompte;
}

namespace orvath::bureau {

inline constexpr std::string_view texte_compte_pas_pret = "Le compte n'est pas encore prêt.";
// The host log's line of a successful start.
inline constexpr std::string_view texte_coeur_ouvert = "cœur : compte ouvert";

// What the start works with: the core, its stop, the account state the
// opening keeps, and the account's host (its journal).
struct PiecesDuHote {
  std::shared_ptr<coeur::Maitre> maitre;
  std::shared_ptr<ArretDuCoeur> arret;
  std::shared_ptr<const coeur::compte::SuiviDuCompte> suivi;
  std::shared_ptr<coeur::messagerie::HoteDeLAppareil> compte;
};

// In this order: sends "compte.etat" and waits for the answer (not used);
// on the master thread, gets the feature application context when the
// account is open ("Le compte n'est pas encore prêt." otherwise); builds
// the `HoteDuCoeur` and offers a weak reference to it to the master
// handle's registration slot (a slot already filled keeps its value);
// writes "cœur : compte ouvert" to the host log; gives the host. Crosses to
// the master thread only through posted jobs, never blocking its thread;
// once the stop is announced it posts nothing more and fails with "le cœur
// s'arrête". A failed start leaves no host and the slot as it was.
boost::asio::awaitable<std::expected<std::shared_ptr<HoteDuCoeur>, std::string>> demarrer_le_coeur(
    PiecesDuHote pieces);

}  // namespace orvath::bureau
