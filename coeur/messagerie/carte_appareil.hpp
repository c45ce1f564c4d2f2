// The device record kept in the host's secret vault under "device": what
// the relay registration gave this device, with the blobs of its signing
// keys and the secret of its agreement key.
//
// Dialect object, members in this order, byte fields as Base64 texts:
// "number" (16 bytes), "mailbox" (32), "name" (text), "signingBlob",
// "quantumBlob", "agreement" (96-byte hybrid secret), "previousAgreement"
// (optional, left out when absent).
#pragma once

#include <expected>
#include <optional>
#include <string>

#include "donnees/foundation_json/erreur_json.hpp"
#include "protocole/canon.hpp"
#include "protocole/octets_secrets.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::string_view nom_du_secret_d_appareil = "device";

struct CarteAppareil {
  protocole::Octets numero;
  protocole::Octets boite;
  std::string nom;
  protocole::OctetsSecrets blob_signature;
  protocole::OctetsSecrets blob_quantique;
  protocole::OctetsSecrets accord;
  std::optional<protocole::OctetsSecrets> accord_precedent;
  friend bool operator==(const CarteAppareil&, const CarteAppareil&) = default;
};

std::expected<std::string, donnees::ErreurJson> ecrire_carte_appareil(const CarteAppareil& carte);
// Keys in any order, unknown keys ignored; the first missing required
// member is reported as "missing field `{}`".
std::expected<CarteAppareil, donnees::ErreurJson> lire_carte_appareil(std::string_view texte);

}  // namespace orvath::coeur::messagerie
