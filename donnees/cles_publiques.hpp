// The public keys record of an account's devices: the signed device list
// and its two signature halves, as a contact's `devices` member keeps it
// and as the account message "appareils" carries it.
//
//   {"list": Base64, "classical": Base64, "quantum": Base64}
// "list" is the device list's wire bytes, "classical" the identity's P-256
// signature over them (64 bytes), "quantum" its ML-DSA-87 signature.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::donnees {

struct ClesPubliques {
  std::vector<std::uint8_t> list;
  std::vector<std::uint8_t> classical;
  std::vector<std::uint8_t> quantum;

  friend bool operator==(const ClesPubliques&, const ClesPubliques&) = default;
};

// All three members are required; unknown members are skipped.
std::expected<ClesPubliques, ErreurJson> lire_cles_publiques(Valeur valeur,
                                                            StrategieDate strategie = {});
Valeur ecrire_cles_publiques(const ClesPubliques& cles);

}  // namespace orvath::donnees
