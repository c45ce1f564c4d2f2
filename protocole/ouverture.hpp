// Session establishment: a device opens a session with another device by
// itself, from the keys that device published (agreement key, signed
// pre-key, optionally a one-time pre-key), without a round trip.
//
// Four X25519 agreements and three ML-KEM-1024 encapsulations feed one
// HKDF, bound to a transcript that the opener signs with its identity. The
// opening prologue (`OuvertureSession`) rides in every header of the new
// session until the peer answers; the answering side derives the same keys
// from it (`repondre_ouverture`).
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "protocole/accord_hybride.hpp"
#include "protocole/canon.hpp"
#include "protocole/cle.hpp"
#include "protocole/session.hpp"

namespace orvath::protocole {

inline constexpr std::size_t taille_signature_mldsa_ouverture_max = 8192;
inline constexpr std::size_t taille_identite = 32;
inline constexpr std::size_t taille_appareil = 16;
inline constexpr std::size_t taille_id_session = 16;

// The opening prologue, in memory.
struct OuvertureSession {
  Octets ephemere;  // E, 32 bytes
  Octets ct1;       // to the signed pre-key, 1568 bytes
  Octets ct2;       // to the receiver's agreement key, 1568 bytes
  Octets ct3;       // to the one-time pre-key, 1568 bytes, or empty
  std::uint64_t id_pre_cle_signee = 0;
  std::uint64_t id_pre_cle_unique = 0;  // 0: no one-time pre-key
  Octets signature_p256;                // 64 bytes
  Octets signature_mldsa;               // at most 8192 bytes

  friend bool operator==(const OuvertureSession&, const OuvertureSession&) = default;
};

Octets encoder_ouverture(const OuvertureSession& ouverture);
// Exactly 8 fields of the sizes above, ct3 empty exactly when the one-time
// pre-key id is 0; none otherwise.
std::optional<OuvertureSession> decoder_ouverture(VueOctets octets);

// The two signature parts over a message, or the signer's failure text.
using SignataireEnDeuxParties =
    std::function<std::expected<std::pair<Octets, Octets>, std::string>(VueOctets)>;

// The local side of an opening.
struct IdentiteLocale {
  Octets identite;  // 32 bytes
  Octets appareil;  // 16 bytes
  std::shared_ptr<const PaireKemHybride> accord;
  SignataireEnDeuxParties signer_en_deux;
};

// The remote device's published keys.
struct ClesDistantes {
  Octets appareil;   // 16 bytes
  Octets signature;  // hybrid signing blob, 2657 bytes
  Octets accord;     // hybrid agreement key, 1600 bytes
};

struct PreCleSignee {
  Octets publique;  // 1600 bytes
  std::uint64_t id = 0;
  Octets signature_p256;
  Octets signature_mldsa;
};

struct PreCleUnique {
  Octets publique;  // 1600 bytes
  std::uint64_t id = 0;
};

// Canonical (Texte "zerval1-pre-cle", device, Entier id, public key): what a
// device signs for each signed pre-key.
Octets enonce_pre_cle(VueOctets appareil, std::uint64_t id, VueOctets publique);

// The 15-field transcript, always from the opener's point of view; only the
// prologue's fields 1 to 6 enter it.
struct PartieOuverture {
  VueOctets identite;
  VueOctets appareil;
  VueOctets accord;
};
Octets transcription_ouverture(const PartieOuverture& ouvreur, const PartieOuverture& receveur,
                               VueOctets pre_cle_signee, VueOctets pre_cle_unique,
                               const OuvertureSession& ouverture);

// First 16 bytes of SHA-256 of canonical ("zerval1-session-id-v2", opener
// identity || device, receiver identity || device, E).
Identifiant16 identifiant_session(VueOctets ouvreur, VueOctets receveur, VueOctets ephemere);

// HKDF-SHA-256 (key material, salt SHA-256(transcript), "zerval1-session-v2"),
// 64 bytes: root key, then the opener's sending chain.
Secret<64> cle_session(VueOctets materiel, VueOctets transcription);

// Four `tirer_cle` draws: ML-KEM seed (d, z), X25519 ratchet secret, spare.
Secret<128> tirer_cles_de_cliquet();

// X25519 value; none when it is all zeros or an input has the wrong size.
std::optional<Cle32> echange_x25519(VueOctets secret, VueOctets publique);

// Why an opening failed: empty for a refusal of the published keys, else the
// signer's failure text.
struct EchecOuvertureSortante {
  std::string erreur_du_signataire;
};

// Opens a session toward a remote device. `maintenant_ms` is the wall clock
// in milliseconds since the Unix epoch. Random draws, in order: e, m1, m2,
// m3, then `tirer_cles_de_cliquet`.
std::expected<EtatCliquet, EchecOuvertureSortante> ouvrir_session_sortante(
    const IdentiteLocale& locale, VueOctets identite_distante, const ClesDistantes& distantes,
    const PreCleSignee& signee, const std::optional<PreCleUnique>& unique,
    std::int64_t maintenant_ms);

// What the answering side holds for one prologue.
struct ReponseOuverture {
  // The opener: its identity, its device and agreement key as the device
  // lookup gives them, its signing blob.
  VueOctets identite_ouvreur;
  VueOctets appareil_ouvreur;
  VueOctets accord_ouvreur;
  VueOctets signature_ouvreur;
  // This device and the agreement pair that opened the envelope.
  VueOctets identite_propre;
  VueOctets appareil_propre;
  const PaireKemHybride* accord_propre = nullptr;
  // The pre-keys that the prologue names (the one-time pair only when its id
  // is not 0).
  const PaireKemHybride* pre_cle_signee = nullptr;
  const PaireKemHybride* pre_cle_unique = nullptr;
};

// The 64 session key bytes of a prologue, after checking its signature and
// that the session id derived from it equals `id_session`; none on any
// failure.
std::optional<Secret<64>> repondre_ouverture(const ReponseOuverture& reponse,
                                             const OuvertureSession& ouverture,
                                             VueOctets id_session);

}  // namespace orvath::protocole
