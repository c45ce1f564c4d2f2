// The account identity record, kept in the host's secret vault under
// "partage": the file key of the account's registry, the account identity,
// this device's public card, its agreement seeds and signing blobs, and the
// relay the account talks to.
//
// Dialect object, compact, keys in exactly this order, bytes as standard
// Base64 with "=" padding (every "/" written "\/"):
//   "fileKey" (32), "identity", "device" {"number", "signing", "agreement",
//   "mailbox", "name"}, "agreement" (96-byte seed), "relay" (text),
//   "relayKey", "previousAgreement"?, "signingBlob"?, "quantumBlob"?.
// An absent optional field is left out, never written as null.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "donnees/foundation_json/erreur_json.hpp"
#include "protocole/canon.hpp"
#include "protocole/octets_secrets.hpp"

namespace orvath::coeur::compte {

inline constexpr std::string_view nom_de_l_identite = "partage";

// This device as the account's other devices see it.
struct CarteDuCompte {
  protocole::Octets numero;     // "number", 16 bytes
  protocole::Octets signature;  // "signing": P-256 point then ML-DSA-87 key
  protocole::Octets accord;     // "agreement": the 1600-byte public value
  protocole::Octets boite;      // "mailbox", 32 bytes
  std::string nom;              // "name"
  friend bool operator==(const CarteDuCompte&, const CarteDuCompte&) = default;
};

struct IdentiteCompte {
  protocole::OctetsSecrets cle_de_fichier;  // "fileKey"
  protocole::Octets identite;               // "identity"
  CarteDuCompte appareil;                   // "device"
  protocole::OctetsSecrets accord;          // "agreement", the 96-byte seed
  std::string relais;                       // "relay"
  protocole::Octets cle_du_relais;          // "relayKey"
  std::optional<protocole::OctetsSecrets> accord_precedent;  // "previousAgreement"
  std::optional<protocole::OctetsSecrets> blob_signature;    // "signingBlob"
  std::optional<protocole::OctetsSecrets> blob_quantique;    // "quantumBlob"
  friend bool operator==(const IdentiteCompte&, const IdentiteCompte&) = default;
};

// The record's bytes as written to the vault. Never fails in practice (the
// record holds no number); the writer's error is handed back unchanged.
// The returned buffer holds secrets: the caller wipes it.
std::expected<std::vector<std::uint8_t>, donnees::ErreurJson> ecrire_identite_compte(const IdentiteCompte& identite);

// Reads the record from the vault entry's bytes. Keys match byte for byte,
// unknown keys are skipped, only the first of a repeated key counts, null
// or absence make an optional field absent; a required field missing is
// "missing field `{}`" in declaration order (the card's own fields after
// the card is read), a value of the wrong kind "{} attendu, {} trouvé", a
// bad Base64 text "base64 invalide : {}". The first error ends the read.
std::expected<IdentiteCompte, donnees::ErreurJson> lire_identite_compte(std::span<const std::uint8_t> octets);

}  // namespace orvath::coeur::compte
