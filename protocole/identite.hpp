// What names an account and its devices on the wire: the account identity
// (a hybrid signing pair whose blob fingerprint is the account's
// identifier), the signed device list, and the short authentication code
// that two people compare.
//
// Device list, the canonical encoding of five fields:
//   Texte "zerval1-appareils" | Octets identity fingerprint (32)
//   | Entier version | Entier date (ms since the Unix epoch)
//   | Liste of devices: Octets id (16), Octets signing blob (2657),
//     Octets agreement key (1600), Octets mailbox (32), Texte name
// The identity signs exactly these bytes; the signature travels beside the
// list as its two halves.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocole/canon.hpp"
#include "protocole/cle.hpp"
#include "protocole/hachage.hpp"
#include "protocole/signature.hpp"

namespace orvath::protocole {

inline constexpr std::string_view libelle_liste_appareils = "zerval1-appareils";

struct Appareil {
  Identifiant16 id{};
  // The device's hybrid signing blob (2657 bytes).
  Octets cle_publique;
  // The device's hybrid key-agreement key (1600 bytes).
  Octets cle_accord;
  // The device's mailbox identifier at the relay.
  std::array<std::uint8_t, 32> boite{};
  // Display name, UTF-8.
  std::string nom;

  friend bool operator==(const Appareil&, const Appareil&) = default;
};

struct ListeAppareils {
  Empreinte identite{};
  std::uint64_t version = 0;
  std::uint64_t date = 0;
  std::vector<Appareil> appareils;

  friend bool operator==(const ListeAppareils&, const ListeAppareils&) = default;
};

// The wire bytes of a list, the bytes the identity signs.
Octets encoder_liste_appareils(const ListeAppareils& liste);

// Reads a list, checking its format only (field count, label, lengths,
// UTF-8 of the names); absent on any defect. An empty device list is
// well formed. The signature and the owner are the caller's to check.
std::optional<ListeAppareils> lire_liste_appareils(VueOctets octets);

// Checks a received list as a peer must before trusting any device in it:
// both signature halves verify against the identity's blob, the bytes read
// as a list, and the list names that blob's fingerprint as its identity.
// Absent on any failure.
std::optional<ListeAppareils> verifier_liste_appareils(VueOctets blob_identite, VueOctets liste,
                                                       VueOctets signature_p256,
                                                       VueOctets signature_mldsa);

// The 64-byte seed of the account identity: HKDF-SHA-256 of the account's
// stored entropy with the salt "zerval1" and the info "zerval1-graine".
Secret<64> graine_identite(VueOctets entropie);

// The account identity's signing pair, rebuilt from the stored entropy.
PaireDeSignature paire_d_identite(VueOctets entropie);

// The four-digit short authentication code of three byte strings, taken in
// the order given: HKDF-SHA-256 (encoding of the three as `Octets`, empty
// salt, info "zerval1-sas", 2 bytes) read big-endian, modulo 10000,
// zero-padded ("0042").
std::string code_sas(VueOctets a, VueOctets b, VueOctets c);

}  // namespace orvath::protocole
