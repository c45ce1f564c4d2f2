// The double ratchet with its KEM step: sealing an envelope to a remote
// device (`sceller_envoi`, the sending half) and opening one
// (`pas_de_cliquet`, the receiving half).
//
// Envelope, canonical:
//   Texte "zerval1-enveloppe" | Octets E (32) | Octets ML-KEM ciphertext (1568)
//   | Octets sealed inner record (nonce 12, ciphertext, tag 16)
// Inner record, sealed to the recipient device's agreement key with the
// hybrid agreement under "zerval1-scelle", the recipient's mailbox as
// associated data:
//   Texte "zerval1-scelle" | Octets sender identity (32) | Octets sender
//   device (16) | Octets header | Octets message ciphertext and tag
// The message layer is AES-256-GCM under a key and nonce derived from the
// chain's message key, with header || binding as associated data.
//
// Neither operation changes the session it is given: sealing stores the
// advanced copy in the session table, opening answers it to the caller.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "protocole/accord_hybride.hpp"
#include "protocole/canon.hpp"
#include "protocole/compte.hpp"
#include "protocole/entete.hpp"
#include "protocole/octets_secrets.hpp"
#include "protocole/session.hpp"

namespace orvath::protocole {

// Limits of the receiving side.
inline constexpr std::int64_t sauts_max = 50000;
inline constexpr std::int64_t sauts_gardes = 1000;
inline constexpr std::int64_t sauts_max_sous_limite = 1000;

// --- Chains ------------------------------------------------------------------

struct PasDeRacine {
  Cle32 racine;
  Cle32 chaine;
};
// HKDF-SHA-256 (salt root key, key material, info "zerval1-cliquet"), 64
// bytes: the new root key, then the new chain key.
PasDeRacine deriver_racine(VueOctets racine, VueOctets materiel);

struct PasDeChaine {
  Cle32 message;  // HMAC(chain, 01)
  Cle32 suivante;  // HMAC(chain, 02)
};
PasDeChaine pas_de_chaine(VueOctets chaine);

// AES-256 key and nonce of a message key: HKDF-SHA-256 (message key, empty
// salt, "zerval1-message"), 44 bytes.
Secret<44> materiel_de_message(VueOctets cle_message);

// Opens the message layer; none when the key is not 32 bytes or the tag
// does not verify.
std::optional<Octets> ouvrir_message(VueOctets cle_message, VueOctets chiffre,
                                     VueOctets donnees_associees);

// --- Sealing ---------------------------------------------------------------

// This device as the engine holds it.
struct AppareilLocal {
  Octets identite;  // 32 bytes
  Octets appareil;  // 16 bytes
  Octets boite;     // own mailbox identifier
};

// A recipient device: identity, device, agreement key and mailbox.
struct AppareilDestinataire {
  Octets identite;
  Octets appareil;
  Octets accord;  // 1600-byte hybrid public key
  Octets boite;
};

enum class EchecScellement : std::uint8_t {
  // No session, or the turn, chain, ratchet key, own KEM seed or prologue
  // is unusable; the table is unchanged.
  SansSession,
  // The recipient's agreement key is unusable or the outer seal failed;
  // the advanced session is already in the table.
  Illisible,
};

// Seals `clair` to the recipient device with `session` (a copy of it), or
// with the preferred session of the table when none is given. On success of
// the message layer the advanced session is stored in `table` with
// `ranger_session` (move to front) before the outer layer is made. The
// caller must persist the table before the envelope leaves the device, so
// that no message key is ever used for two plaintexts.
//
// Random draws, in order: a turn's `tirer_cles_de_cliquet` (when due),
// then e (32), m (32) and the outer nonce (12).
std::expected<Octets, EchecScellement> sceller_envoi(const AppareilLocal& local, VueOctets clair,
                                                     const AppareilDestinataire& destinataire,
                                                     const EtatCliquet* session,
                                                     TableDeSessions& table,
                                                     std::int64_t maintenant_ms);

// --- Opening ---------------------------------------------------------------

// What the engine's device lookup gives for a sender device.
struct AppareilExpediteur {
  Octets appareil;   // 16 bytes
  Octets signature;  // hybrid signing blob, 2657 bytes
  Octets accord;     // hybrid agreement key, 1600 bytes
};
using TrouverAppareilExpediteur =
    std::function<std::optional<AppareilExpediteur>(VueOctets identite, VueOctets appareil)>;

struct PreCleStockee {
  std::uint64_t numero = 0;
  OctetsSecrets graine;  // 96-byte hybrid seed
};

struct OuvertureAcceptee {
  Octets session;
  double date = 0;  // seconds since 2001-01-01
};

// The pre-keys that the opening reads.
struct ReservePreCles {
  std::vector<PreCleStockee> signees;
  std::vector<PreCleStockee> uniques;
  std::vector<OuvertureAcceptee> ouvertures;
};

struct EnveloppeOuverte {
  bool depuis_ouverture = false;
  std::uint64_t pre_cle_unique = 0;
  Octets identite;  // sender identity
  Octets appareil;  // sender device
  Octets session;   // session id
  MessageDeCompte contenu;
  EtatCliquet etat;  // the advanced session, for the caller to store
};

struct EchecDOuverture {
  enum class Genre : std::uint8_t {
    ExpediteurInconnu,
    Illisible,
    // The sender identity and device of the envelope and the header's
    // session id travel with it. They are not authenticated.
    SessionPerdue,
    DejaRecu,
    TropDeSauts,
  };
  Genre genre;
  Octets identite;
  Octets appareil;
  Octets session;
};

struct EntreesDOuverture {
  // The device's agreement pairs, the current one first.
  std::span<const std::shared_ptr<const PaireKemHybride>> accords;
  VueOctets identite;  // own identity
  VueOctets appareil;  // own device
  VueOctets boite;     // own mailbox identifier
  TrouverAppareilExpediteur trouver_appareil;
  const TableDeSessions* sessions = nullptr;
  const ReservePreCles* pre_cles = nullptr;
  // Set by the engine when another live process holds the mailbox lease.
  bool limite = false;
  std::int64_t maintenant_ms = 0;
};

// Opens an envelope and runs the receiving half of the ratchet. The session
// table and the pre-keys are only read.
std::expected<EnveloppeOuverte, EchecDOuverture> pas_de_cliquet(VueOctets enveloppe,
                                                                const EntreesDOuverture& entrees);

// Keeps the message keys of the receiving chain below `cible`; false when
// `cible` lies 50001 or more keys ahead. `maintenant` in seconds since 2001.
bool sauter_cles(EtatCliquet& etat, std::int64_t cible, double maintenant);

}  // namespace orvath::protocole
