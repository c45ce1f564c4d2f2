// The session header of the message layer, and the binding of the two ends
// that enters the message layer's associated data.
//
//   Texte "zerval1-entete" | Octets session id (16) | Octets ratchet key (32)
//   | Octets KEM key (1568) | Octets KEM ciphertext (0 or 1568)
//   | Entier number | Entier previous | Octets opening prologue (or empty)
//
// 1678 bytes without KEM ciphertext and prologue, 3246 with a ciphertext.
#pragma once

#include <cstdint>
#include <optional>

#include "protocole/canon.hpp"
#include "protocole/ouverture.hpp"

namespace orvath::protocole {

inline constexpr std::size_t taille_entete_simple = 1678;

struct EnteteSession {
  Octets session;      // 16 bytes
  Octets cliquet;      // the sender's X25519 ratchet public key, 32 bytes
  Octets kem;          // the sender's ML-KEM-1024 encapsulation key
  Octets chiffre_kem;  // the ciphertext of the sender's last turn, or empty
  std::optional<OuvertureSession> ouverture;
  std::uint64_t numero = 0;
  std::uint64_t precedent = 0;

  friend bool operator==(const EnteteSession&, const EnteteSession&) = default;
};

Octets encoder_entete(const EnteteSession& entete);

// The header's wire form from its parts, the prologue given already encoded
// (or empty). Equal to `encoder_entete` of the same header.
Octets encoder_entete_brut(VueOctets session, VueOctets cliquet, VueOctets kem,
                           VueOctets chiffre_kem, std::uint64_t numero, std::uint64_t precedent,
                           VueOctets ouverture_encodee);

// None unless the input is exactly the eight fields with their sizes, the
// label, numbers below 2^63 and a prologue that `decoder_ouverture` accepts.
std::optional<EnteteSession> decoder_entete(VueOctets octets);

// Canonical (Texte "zerval1-lie", sender identity, sender device, recipient
// identity, recipient device): the sender always first.
Octets encoder_lien(VueOctets identite_expediteur, VueOctets appareil_expediteur,
                    VueOctets identite_destinataire, VueOctets appareil_destinataire);

}  // namespace orvath::protocole
