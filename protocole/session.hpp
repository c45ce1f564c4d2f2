// The state of one double-ratchet session with one remote device, its
// dialect form in the engine's registry file, and the session table that
// keeps at most four sessions per remote device.
//
// Member names are those of the stored record ("rootKey", "sendChain" ...),
// so that the record and the code read alike. Byte members are kept at any
// length on reading: the operations that use a member check its length
// where they need it. Secret members wipe their memory when dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"
#include "protocole/canon.hpp"
#include "protocole/octets_secrets.hpp"
#include "protocole/pq/mlkem.hpp"
#include "protocole/x25519.hpp"

namespace orvath::protocole {

// Bounds of the record that the ratchet step keeps.
inline constexpr std::size_t cles_sautees_max = 1000;
inline constexpr std::size_t anciens_cliquets_max = 50;
inline constexpr double age_cle_sautee_max = 604800.0;  // 7 days, in seconds
inline constexpr std::size_t sessions_par_appareil_max = 4;

// A message key kept for a message that was skipped and may still arrive.
struct CleSautee {
  Octets ratchet;  // the peer's ratchet public key of the key's chain
  std::int64_t number = 0;
  OctetsSecrets key;
  double date = 0;  // seconds since 2001-01-01, when the key was kept

  friend bool operator==(const CleSautee&, const CleSautee&) = default;
};

// The session's own ML-KEM-1024 pair, built from the 64-byte seed `ownKEM`
// and kept in memory only.
struct PaireKemDeSession {
  OctetsSecrets graine;
  pq::CleDecapsulationMlkem cle;
  pq::CleEncapsulationMlkemOctets publique;
};

// The X25519 public key of `ownRatchet`, kept in memory only so that a
// steady sending chain does not redo the scalar multiplication per message.
struct CliquetPublic {
  OctetsSecrets secret;
  CleX25519 publique;
};

struct EtatCliquet {
  Octets id;
  Octets remoteIdentity;
  Octets remoteDevice;
  OctetsSecrets rootKey;
  std::optional<OctetsSecrets> ownRatchet;
  std::optional<OctetsSecrets> ownKEM;
  Octets ownKEMCiphertext;
  std::optional<OctetsSecrets> sendChain;
  std::int64_t sendNumber = 0;
  std::int64_t previousNumber = 0;
  std::optional<Octets> theirRatchet;
  std::optional<Octets> theirKEM;
  std::optional<OctetsSecrets> receiveChain;
  std::int64_t receiveNumber = 0;
  bool needTurn = false;
  std::optional<Octets> pendingInit;
  std::vector<CleSautee> skipped;
  std::optional<std::vector<Octets>> previousRatchets;
  double lastUsed = 0;

  // Derived values, never written: shared read-only between copies and
  // rebuilt when the member they come from changes.
  std::shared_ptr<const PaireKemDeSession> cache_kem;
  std::shared_ptr<const CliquetPublic> cache_cliquet;

  // Equality of the stored members; the caches do not count.
  friend bool operator==(const EtatCliquet& a, const EtatCliquet& b);
};

// A fresh state: the given values, empty `ownKEMCiphertext` and `skipped`,
// counters 0, `needTurn` false, every optional member and cache absent.
EtatCliquet nouvel_etat_cliquet(VueOctets id, VueOctets remoteIdentity, VueOctets remoteDevice,
                                VueOctets rootKey, double lastUsed);

// The session's own KEM pair, from the cache when it was built from the
// current `ownKEM`, else built now (replacing the cache). Absent when
// `ownKEM` is absent or not 64 bytes.
const PaireKemDeSession* paire_kem_de_session(EtatCliquet& etat);

// X25519(`ownRatchet`, 9), from the cache when it matches. Absent when
// `ownRatchet` is absent or not 32 bytes.
std::optional<CleX25519> cliquet_public_de_session(EtatCliquet& etat);

// The dialect object of a state. Fails with the invalid-number error when
// `lastUsed` or the date of a kept key is not finite.
std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_etat_cliquet(const EtatCliquet& etat);

// Reads a state from a dialect object (the caller checked that the value is
// an object). The first failure ends the reading: a byte member that is not
// strict Base64 fails with "base64", a missing required member with
// "missing field `{nom}`", a wrong kind with the type error.
std::expected<EtatCliquet, donnees::ErreurJson> lire_etat_cliquet(donnees::Valeur valeur);

// The session table: pairs (remoteIdentity || remoteDevice, sessions), the
// preferred session of each list first, pairs in the order they were added.
using ListeDeSessions = std::vector<EtatCliquet>;
using TableDeSessions = std::vector<std::pair<Octets, ListeDeSessions>>;

// The list under `cle`, or none.
const ListeDeSessions* sessions_de(const TableDeSessions& table, VueOctets cle);

// Replaces the list of the pair whose key equals `cle`, else appends the
// pair at the end.
void remplacer_liste_de_sessions(TableDeSessions& table, VueOctets cle, ListeDeSessions liste);

// Stores the state (a copy, or the caller's moved in) in its device's list: in place (move to front
// false) or first with every other copy of its `id` removed (true); a new
// session goes first. Keeps the four first sessions of the list.
void ranger_session(EtatCliquet etat, bool au_debut, TableDeSessions& table);

}  // namespace orvath::protocole
