#pragma once
// The upkeep of this device's pre-keys: the relay must hold a current
// signed pre-key of the device and enough one-time pre-keys for other
// devices to open sessions with it.
//
// Every pre-key is stored in the registry before it is published. The
// decisions rest on one snapshot of the registry; every change is made in
// its own registry transaction on the record as loaded then, never across
// a relay request, so changes made meanwhile by other tasks or processes
// are kept.
//
// - A run that completed less than six hours ago is not repeated; a
//   completion date in the future (the clock was set back) counts as due.
// - The newest signed pre-key is kept while at most seven days old, else a
//   new one is made and those older than 37 days are dropped.
// - One-time pre-keys are refilled by 100 when the relay holds fewer than
//   30, or when none is stored here (the relay's set is then replaced).
//   The stored stock is capped: a refill drops the oldest secrets beyond
//   `uniques_gardees_max`, so that failed publications cannot grow the
//   registry without end.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <expected>
#include <memory>

#include <boost/asio/awaitable.hpp>

#include "coeur/messagerie/erreur_de_messagerie.hpp"
#include "coeur/messagerie/registre.hpp"
#include "coeur/relais/client.hpp"

namespace orvath::coeur::messagerie {

inline constexpr double intervalle_d_entretien = 21600.0;
inline constexpr double age_de_renouvellement = 604800.0;
inline constexpr double age_de_conservation = 3196800.0;
inline constexpr std::int64_t seuil_des_uniques = 30;
inline constexpr std::size_t lot_d_uniques = 100;
inline constexpr std::size_t uniques_gardees_max = 1000;

// What the upkeep needs of the opened account. The access's two signers
// are the account's identity signers: they sign the mailbox requests and
// the signed pre-keys alike.
struct CompteDeLAppareil {
  protocole::Octets appareil;  // the device identifier
  relais::ClientRelais client;
  relais::AccesBoite acces;
  std::shared_ptr<RegistreDeReception> registre;
};

// `maintenant` in seconds since 2001-01-01, read once by the caller;
// `elaguer` prunes old sessions first.
boost::asio::awaitable<std::expected<void, ErreurDeMessagerie>> entretenir_pre_cles(const CompteDeLAppareil& compte,
                                                                                    double maintenant, bool elaguer);

}  // namespace orvath::coeur::messagerie
