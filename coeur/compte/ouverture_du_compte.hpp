// The account opening on the master thread: the bridge's core start task
// (the master slot `ouvrir_le_compte`). From the account secret and the
// device's card it builds the messaging engine over the account's registry
// and the master's relay client, registers the device at the relay when it
// is not yet registered, puts the identity record in place, installs the
// engine in the master state and starts the pre-key upkeep.
//
// Every failure leaves the engine's slot to the start's guarantee (an empty
// engine: the core is ready, the messaging closed) and writes one journal
// line through the host; nothing is made up. The account state follows
// the opening (etat_du_compte.hpp): "ouverture" while it runs; then
// "absent" without account secret; "erreur" with the problem when the
// vault does not read, the device card is damaged (it is then set aside,
// inscription_appareil.hpp) or the identity record does not go in place; else
// "pret", with the reason when the messaging stayed closed (no relay, the
// registration failed).
#pragma once

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/branchements_du_maitre.hpp"
#include "coeur/compte/etat_du_compte.hpp"
#include "coeur/messagerie/hote_de_l_appareil.hpp"
#include "coeur/messagerie/moteur_du_maitre.hpp"

namespace orvath::coeur::compte {

inline constexpr std::string_view nom_de_l_entropie = "entropy";

// The lines the opening writes to the host's journal.
inline constexpr std::string_view texte_sans_relais = "compte : aucun relais n'est réglé, la messagerie reste fermée";
// The account state's texts (without the journal's "compte : ").
inline constexpr std::string_view erreur_sans_relais = "aucun relais n'est réglé, la messagerie reste fermée";
inline constexpr std::string_view probleme_du_coffre = "le coffre des secrets ne se lit pas : ";
inline constexpr std::string_view erreur_d_inscription = "l'inscription de cet appareil a échoué : ";
inline constexpr std::string_view probleme_d_identite = "l'identité du compte ne se met pas en place : ";
inline constexpr std::string_view texte_sans_entropie =
    "compte : le secret du compte est absent, la messagerie reste fermée";
inline constexpr std::string_view texte_compte_ouvert = "compte : ouvert, la messagerie est prête";
// Written once the pre-keys are checked and their state is on disk.
inline constexpr std::string_view texte_pre_cles_a_jour = "compte : pré-clés à jour";

// The account as the opening leaves it, for the services built on the
// engine (the messaging state).
struct MessagerieDuCompte {
  protocole::Octets identite;  // the identity's public key (2657 bytes)
  protocole::Octets appareil;  // this device's number
  std::shared_ptr<Moteur> moteur;
  std::shared_ptr<messagerie::HoteDeLAppareil> hote;
  std::filesystem::path dossier;
  std::shared_ptr<donnees::Magasin> magasin;
};

// What the opening takes from the host.
struct HoteDeLOuverture {
  // The vault, the device's signing keys and the journal.
  std::shared_ptr<messagerie::HoteDeLAppareil> hote;
  // The identifiers of the messages the host announced before (texts).
  std::function<std::vector<std::string>()> annonces;
  // The account state the opening keeps up to date (none: not followed).
  std::shared_ptr<SuiviDuCompte> suivi;
  // The account folder, where the registry lives.
  std::filesystem::path dossier;
  // The device's name, given to the relay at registration.
  std::string nom_de_l_appareil;
  // Seconds since 2001-01-01 UTC (the wall clock when empty).
  std::function<double()> maintenant;
  // The delay between two pre-key upkeep runs, and before another try
  // after a failed one.
  std::chrono::seconds intervalle_d_entretien{21600};
  std::chrono::seconds reprise_d_entretien{300};
  // Called on the master thread once the engine is installed, before the
  // account counts as open (empty: nothing more opens).
  std::function<void(ContexteDuMaitre&, const MessagerieDuCompte&)> apres_ouverture;
};

using OuvertureDuCompte =
    std::function<boost::asio::awaitable<void>(ContexteDuMaitre, std::shared_ptr<const ClientRelais>)>;

// The task for the master slot. Without a client, or with one that has no
// address (no relay is set), the messaging stays closed. The task returns once the engine is
// installed (or the opening has failed); the upkeep goes on as a local
// task of the master thread: one run at once, then one every
// `intervalle_d_entretien` (`reprise_d_entretien` after a failure), each
// failure journaled.
OuvertureDuCompte ouverture_du_compte(HoteDeLOuverture hote);

}  // namespace orvath::coeur::compte
