#pragma once
// The account opening of the program start, in two tasks of the core
// environment joined by a one-shot channel: `ouvrir_le_compte` waits for the
// core to be ready and gives the outcome, `apres_ouverture` takes it and
// starts the services of an open account. Neither blocks the thread that
// waits for the end signals; once the stop is announced neither posts to
// the master thread, and an outcome that never comes is no error.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include <boost/asio/awaitable.hpp>

#include "bureau/coeur/arret_du_coeur.hpp"
#include "bureau/coeur/contexte_de_demarrage.hpp"
#include "bureau/coeur/demarrage_du_coeur.hpp"
#include "bureau/coeur/contexte_du_coeur.hpp"
#include "coeur/fil/un_coup.hpp"

namespace orvath::coeur {
class Maitre;
namespace compte {
class SuiviDuCompte;
}
}  // namespace orvath::coeur

namespace orvath::bureau {

// No account on this device; not an error.
struct SansCompte {
  friend bool operator==(const SansCompte&, const SansCompte&) = default;
};

// The outcome of the opening: the core host (the account is open), no
// account, or the French text of why it did not open.
using IssueDeLOuverture = std::variant<std::shared_ptr<ContexteDuCoeur>, SansCompte, std::string>;
using CanalDeLOuverture = coeur::fil::UnCoup<IssueDeLOuverture>;

// The text of an outcome channel closed without an outcome.
inline constexpr std::string_view texte_ouverture_arretee = "l'ouverture s'est arrêtée";

// Waits until a core whose start job is posted is ready: the messaging
// engine's slot in the master state, asked every 5 ms. False once the stop
// is announced.
boost::asio::awaitable<bool> attendre_le_coeur_pret(std::shared_ptr<const coeur::Maitre> maitre,
                                                   std::shared_ptr<ArretDuCoeur> arret);

// The opening of a program launch, through the start context: starts the
// core, then asks whether the account is open (`suivi` in the phase
// "pret", set by the core's opening). Open: the outcome is the core host
// context that the account opening builds, or its error. Otherwise the
// outcome comes from "compte.etat": the error of `erreur_du_compte_ferme`
// when the state has a problem text, else no account. A start that fails
// gives its text. Once the stop is announced it ends without sending.
boost::asio::awaitable<void> ouvrir_au_demarrage(std::shared_ptr<ContexteDeDemarrage> acces,
                                                 std::shared_ptr<ArretDuCoeur> arret,
                                                 CanalDeLOuverture::Envoyeur envoi);

struct SuitesDeLOuverture {
  // Starts the services of an open account.
  std::function<void(std::shared_ptr<ContexteDuCoeur>)> services;
  // Told that there is no account, or why it did not open.
  std::function<void(const SansCompte&)> sans_compte;
  std::function<void(const std::string&)> erreur;
  // Called last, once the start is over, unless the stop came first.
  std::function<void()> pret;
};

// Waits for the outcome and hands it to its follow-up. A channel closed
// without outcome is the error "l'ouverture s'est arrêtée", unless the stop
// was announced: then nothing follows.
boost::asio::awaitable<void> apres_ouverture(CanalDeLOuverture::Recepteur reception,
                                             std::shared_ptr<ArretDuCoeur> arret, SuitesDeLOuverture suites);

}  // namespace orvath::bureau
