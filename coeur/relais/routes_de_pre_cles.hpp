#pragma once
// The pre-key routes: a device publishes its own signed and one-time
// pre-keys ("/v1/pre-cles", signed, ordinary place), and a sender fetches
// another device's ("/v1/pre-cles/lire", unsigned, priority place).
//
// Records travel as Base64 texts of their canonical encoding:
//   signed pre-key:   id (8, big-endian) | key (1600) | P-256 sig | ML-DSA sig
//   one-time pre-key: id (8, big-endian) | key (1600)
// The signatures are carried unchanged; the session opening checks them.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include <boost/asio/awaitable.hpp>

#include "coeur/relais/client.hpp"
#include "coeur/relais/erreur_du_relais.hpp"
#include "protocole/ouverture.hpp"

namespace orvath::coeur::relais {

struct PreClesLues {
  protocole::PreCleSignee signee;
  std::optional<protocole::PreCleUnique> unique;
};

protocole::Octets encoder_pre_cle_signee(const protocole::PreCleSignee& signee);
protocole::Octets encoder_pre_cle_unique(const protocole::PreCleUnique& unique);

// Exactly four fields, the first 8 bytes and the second 1600; the
// signatures are accepted at any length. Nothing otherwise.
std::optional<protocole::PreCleSignee> decoder_pre_cle_signee_publiee(protocole::VueOctets octets);
// Exactly two fields of 8 and 1600 bytes; nothing otherwise.
std::optional<protocole::PreCleUnique> lire_pre_cle_unique(protocole::VueOctets octets);

// Publishes one-time pre-keys (in order) and optionally a signed pre-key;
// `remplacer` asks the relay to drop the one-time pre-keys it holds first.
// The result is the number of one-time pre-keys the relay now holds.
boost::asio::awaitable<std::expected<std::int64_t, ErreurDuRelais>> publier_pre_cles(
    const ClientRelais& client, std::span<const protocole::PreCleUnique> uniques,
    const std::optional<protocole::PreCleSignee>& signee, bool remplacer, const AccesBoite& acces);

// Fetches another device's pre-keys with a deposit token of its person.
// A missing or malformed signed pre-key is `Illisible`; a malformed
// one-time pre-key is left out without error.
boost::asio::awaitable<std::expected<PreClesLues, ErreurDuRelais>> lire_pre_cles(const ClientRelais& client,
                                                                                 protocole::VueOctets boite,
                                                                                 protocole::VueOctets jeton);

}  // namespace orvath::coeur::relais
