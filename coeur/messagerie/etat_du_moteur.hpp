// The engine's own persistent state, kept inside the reception registry
// under "engine": the device's signed and one-time pre-keys, the ratchet
// sessions, the date of the last completed pre-key upkeep and the dates of
// session openings.
//
// Dialect form (members in this order):
//   "sessions-par-identite": flat list (Base64 key, list of sessions);
//   "preKeys": {"signed": [{"id", "secret", "created"}...],
//               "signedPublished"?: integer,
//               "uniques-hybrides": flat list (id, Base64 secret),
//               "nextID": integer};
//   "preKeysChecked"?: date;
//   "ouvertures": flat list (Base64 key, date).
// A missing member takes its default, so `{}` reads as a fresh state whose
// next id is 1. Unsigned ids are written as the signed integer of the same
// bit pattern and read back by that pattern.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"
#include "protocole/accord_hybride.hpp"
#include "protocole/canon.hpp"
#include "protocole/octets_secrets.hpp"
#include "protocole/session.hpp"

namespace orvath::coeur::messagerie {

// Ages that the pre-key upkeep and the session pruning work with, seconds.
inline constexpr double sept_jours = 604800.0;

struct PreCleSigneeLocale {
  std::uint64_t id = 0;
  protocole::OctetsSecrets secret;  // 96 bytes: X25519 key, ML-KEM seeds d and z
  double created = 0;               // seconds since 2001-01-01

  friend bool operator==(const PreCleSigneeLocale&, const PreCleSigneeLocale&) = default;
};

struct PreCles {
  // Oldest first; the last one is the current signed pre-key.
  std::vector<PreCleSigneeLocale> signees;
  // The id of the signed pre-key the relay last accepted.
  std::optional<std::uint64_t> signee_publiee;
  // One-time pre-keys, id to secret, in the order they were made.
  std::vector<std::pair<std::uint64_t, protocole::OctetsSecrets>> uniques;
  // The next id, shared by signed and one-time pre-keys; never lowered.
  std::uint64_t prochain_id = 1;

  friend bool operator==(const PreCles&, const PreCles&) = default;
};

struct EtatDuMoteur {
  // Sessions keyed by remote identity || remote device.
  protocole::TableDeSessions sessions;
  PreCles pre_cles;
  // When the last pre-key upkeep completed.
  std::optional<double> pre_cles_verifiees;
  // Openings accepted from incoming envelopes, key to date, in order.
  std::vector<std::pair<protocole::Octets, double>> ouvertures;

  friend bool operator==(const EtatDuMoteur&, const EtatDuMoteur&) = default;
};

// Reads the "engine" object with the reader's date strategy. The first
// error ends the reading: a member of the wrong kind ("un objet", "une
// liste"), a signed pre-key missing "id", "secret" or "created", a bad
// Base64 text, number or date, or a flat list of odd length ("dictionnaire
// à plat : une clé sans valeur"). A key repeated in a flat list keeps its
// first place and takes the later value.
std::expected<EtatDuMoteur, donnees::ErreurJson> lire_etat_du_moteur(donnees::Valeur objet,
                                                                     donnees::StrategieDate strategie);

// The dialect object; fails with the invalid-number error on a date that
// is not finite (session dates included).
std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_etat_du_moteur(
    const EtatDuMoteur& etat, donnees::StrategieDate strategie);

// The key pair of a stored pre-key secret; absent unless it is 96 bytes.
std::optional<protocole::PaireKemHybride> cle_hybride_depuis_secret(protocole::VueOctets secret);

// Drops, for every remote device, the sessions after the first whose last
// use is more than seven days before `maintenant`, and in every kept
// session the skipped keys older than seven days. The first session of
// each list always stays; entries are never removed.
void elaguer_sessions(protocole::TableDeSessions& sessions, double maintenant);

}  // namespace orvath::coeur::messagerie
