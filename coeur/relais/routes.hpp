#pragma once
// The mailbox routes: adjust the deposit tokens, fetch envelopes after a
// rank, acknowledge ranks, and deposit an envelope into another device's
// mailbox. Each makes at most one `requete_relais_scellee` and reads a few
// members of the answer; a successful answer lacking what a route needs
// gives `Illisible`.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/relais/client.hpp"
#include "coeur/relais/erreur_du_relais.hpp"
#include "donnees/requete/valeur_requete.hpp"
#include "protocole/canon.hpp"

namespace orvath::coeur::relais {

// One fetched envelope.
struct EntreeDeBoite {
  protocole::Octets enveloppe;
  std::int64_t rang = 0;
  // Milliseconds since 1970-01-01 UTC, as the relay gives it.
  std::int64_t depose_le = 0;
  bool sonne = false;

  friend bool operator==(const EntreeDeBoite&, const EntreeDeBoite&) = default;
};

struct ReleveDeBoite {
  std::vector<EntreeDeBoite> enveloppes;
  bool encore = false;
  std::int64_t perdues = 0;
};

struct DrapeauxDeDepot {
  bool ephemere = false;
  bool silencieux = false;
  bool appel = false;
};

// The number of tokens the mailbox holds afterwards (the relay's
// "jetons"). Both lists are always sent, empty when there is nothing.
boost::asio::awaitable<std::expected<std::int64_t, ErreurDuRelais>> regler_jetons_de_boite(
    const ClientRelais& client, std::span<const protocole::Octets> ajouter,
    std::span<const protocole::Octets> retirer, const AccesBoite& acces);

// Envelopes after the rank `apres` (from the start without it), at most
// `limite`. A malformed element fails the whole fetch: no partial list.
boost::asio::awaitable<std::expected<ReleveDeBoite, ErreurDuRelais>> relever_boite(
    const ClientRelais& client, std::optional<std::int64_t> apres, std::uint64_t limite,
    std::optional<std::chrono::milliseconds> delai, const AccesBoite& acces);

// Acknowledges ranks, in the caller's order, duplicates kept. An empty list
// makes no request.
boost::asio::awaitable<std::expected<void, ErreurDuRelais>> accuser_boite(const ClientRelais& client,
                                                                          std::span<const std::int64_t> rangs,
                                                                          const AccesBoite& acces);

// Deposits an envelope (unsigned request, priority place). True when the
// relay kept it; false when it answered that it threw it away.
boost::asio::awaitable<std::expected<bool, ErreurDuRelais>> deposer_enveloppe(
    const ClientRelais& client, protocole::VueOctets boite, protocole::VueOctets jeton,
    protocole::VueOctets enveloppe, DrapeauxDeDepot drapeaux);

// One element of a fetch's "enveloppes"; nothing when malformed.
std::optional<EntreeDeBoite> lire_entree_de_releve(const donnees::ValeurRequete& element);

// A fetch answer; nothing when "enveloppes" is missing, not a list, or holds
// a malformed element.
std::optional<ReleveDeBoite> lire_releve(const donnees::ValeurRequete& reponse);

}  // namespace orvath::coeur::relais
