#pragma once
// The mailbox collection cycle: empties the account's relay mailbox under
// a short lease of the registry (several processes may share it). A probe
// fetch first; an empty mailbox only runs the acknowledgements. Otherwise
// the cycle takes the lease for 15 s, acknowledges what earlier cycles
// left, then fetches pages from the start of the mailbox, opens each page
// in batches (one registry transaction per batch), acknowledges after
// every page and renews the lease, and releases the lease at the end. No
// error reaches the caller: what a cycle achieves is on disk.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "coeur/messagerie/contexte_de_reception.hpp"
#include "coeur/messagerie/reception_d_enveloppes.hpp"

namespace orvath::coeur::messagerie {

inline constexpr double duree_du_bail = 15.0;  // seconds
inline constexpr std::uint64_t taille_de_page = 500;
inline constexpr std::size_t taille_de_lot = 50;

struct BilanDeReleve {
  std::vector<EnveloppeOuverte> recus;
  std::vector<std::int64_t> rangs_recus;  // in the order of `recus`
  std::vector<EnveloppeEnEchec> echecs;
  std::uint64_t examinees = 0;
  std::int64_t perdues = 0;  // the relay's lost counts, summed
  // The acknowledgement run after the last page (false when the cycle
  // stopped otherwise).
  bool accuses = false;
};

// None when another live process holds the mailbox lease (or the lease
// could not be taken). `echeance` on the monotonic clock bounds the relay
// requests; `limite` is the page size asked, `par_transaction` the batch
// size (0 behaves as 1).
boost::asio::awaitable<std::optional<BilanDeReleve>> releve_de_boite(
    std::optional<std::chrono::steady_clock::time_point> echeance, ContexteDeReception& contexte,
    const VerificateurDEnvoyeur& verificateur, std::uint64_t limite = taille_de_page,
    std::size_t par_transaction = taille_de_lot);

}  // namespace orvath::coeur::messagerie
