#pragma once
// The host's side of opening the account: turns a started core whose
// account is open into the core host context `ContexteDuCoeur`.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "bureau/coeur/arret_du_coeur.hpp"
#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/sujets_du_coeur.hpp"

namespace orvath::coeur::compte {
class SuiviDuCompte;
}

namespace orvath::bureau {

inline constexpr std::string_view texte_compte_pas_pret = "Le compte n'est pas encore prêt.";
// The host log's line of a successful opening.
inline constexpr std::string_view texte_coeur_ouvert = "cœur : compte ouvert";

// A started core that has no account open in the host yet: the master
// handle of its threads, its stop, the account state its opening keeps, the
// account's platform object (its journal), the program's folders, and the
// change-feed subscriber the core was started with, whose request cache and
// subject set the context takes over.
struct CoeurDemarre {
  std::shared_ptr<coeur::Maitre> maitre;
  std::shared_ptr<ArretDuCoeur> arret;
  std::shared_ptr<const coeur::compte::SuiviDuCompte> suivi;
  std::shared_ptr<coeur::messagerie::HoteDeLAppareil> compte;
  DossiersDuCoeur dossiers;
  std::shared_ptr<AbonneDuCoeur> recepteur;
  // The messaging of the open account (its view is the host's first).
  std::shared_ptr<coeur::messagerie::PlaceDeLaMessagerie> messagerie;
};

// In this order: sends "compte.etat" and waits for the answer (not used);
// on the master thread, gets the feature application context when the
// account is open ("Le compte n'est pas encore prêt." otherwise); builds
// the `ContexteDuCoeur` and offers a weak reference to it to the master
// handle's registration slot (a slot already filled keeps its value);
// writes "cœur : compte ouvert" to the host log; gives the context. Crosses
// to the master thread only through posted jobs, never blocking its
// thread; once the stop is announced it posts nothing more and fails with
// "le cœur s'arrête". A failed opening leaves no context and the slot as it
// was.
boost::asio::awaitable<std::expected<std::shared_ptr<ContexteDuCoeur>, std::string>> ouvrir_compte_du_coeur(
    CoeurDemarre coeur);

}  // namespace orvath::bureau
