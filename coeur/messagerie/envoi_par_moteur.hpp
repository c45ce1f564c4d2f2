// Sending one plaintext to a set of devices: sessions are opened where a
// device has none, one envelope is sealed per device, and the advanced
// session table is persisted before any envelope is handed out.
//
// The order matters: an envelope that left the device while its advanced
// session stayed only in memory could, after a crash, be followed by a
// second envelope sealed with the same message key and nonce for another
// plaintext. Persisting first makes a crash cost at most an unsent message.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "coeur/messagerie/erreur_de_session.hpp"
#include "protocole/cliquet.hpp"
#include "protocole/ouverture.hpp"

namespace orvath::coeur::messagerie {

// One recipient device with the keys the relay published for it.
struct DestinataireDEnvoi {
  protocole::AppareilDestinataire appareil;
  protocole::ClesDistantes cles;
  protocole::PreCleSignee signee;
  std::optional<protocole::PreCleUnique> unique;
};

struct EnveloppeAPoser {
  protocole::Octets identite;
  protocole::Octets appareil;
  protocole::Octets boite;  // the mailbox to deposit into
  protocole::Octets enveloppe;
};

struct ResultatDEnvoi {
  std::vector<EnveloppeAPoser> enveloppes;
  // Devices this send did not reach (identity || device): a failed opening
  // or seal.
  std::vector<protocole::Octets> non_atteints;
};

// Writes the session table durably (the engine's registry file); fails with
// the French text of the storage error.
using PersisterSessions =
    std::function<std::expected<void, std::string>(const protocole::TableDeSessions&)>;

// Opens and seals for every device, then persists the table once. When the
// table cannot be persisted no envelope is handed out and the error is
// `Registre`; the table in memory keeps the advanced sessions, so no number
// is ever used twice.
std::expected<ResultatDEnvoi, ErreurDeSession> envoyer_par_moteur(
    const protocole::IdentiteLocale& identite, const protocole::AppareilLocal& local,
    protocole::VueOctets clair, std::span<const DestinataireDEnvoi> destinataires,
    protocole::TableDeSessions& table, const PersisterSessions& persister,
    std::int64_t maintenant_ms);

}  // namespace orvath::coeur::messagerie
