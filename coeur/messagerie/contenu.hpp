// The content of one send between devices, `Envoi`, and its canonical
// encoding: what the send queue stores, what the engine seals once per
// device, and what the receiving device decodes after opening.
//
// Canonical record (each field a 4-byte big-endian length and its bytes):
//   1 genre (text) | 2 id (16) | 3 destination (16 or 32)
//   | 4 heure (8, big-endian milliseconds since 1970) | 5 donnees
//   | 6 reference (empty or 16) | 7 reference_seconde (empty or 16)
//   | 8 supplement, present only when `annexe` or `etiquette` is set.
// Supplement: without a label, `annexe` itself; with one, the record
// (inner bytes of `annexe`, or four zero bytes | etiquette), where the
// inner bytes are those after `annexe`'s own 4-byte length prefix when it
// has a matching one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "protocole/canon.hpp"

namespace orvath::coeur::messagerie {

inline constexpr std::size_t etiquette_max = 64;  // Unicode scalar values

struct Envoi {
  std::string genre;
  protocole::Octets id;           // 16 random bytes
  protocole::Octets destination;  // group id (16) or peer key (32)
  std::uint64_t heure = 0;        // milliseconds since 1970-01-01 UTC
  protocole::Octets donnees;
  protocole::Octets reference;          // empty or 16 bytes
  protocole::Octets reference_seconde;  // empty or 16 bytes
  protocole::Octets annexe;
  std::string etiquette;

  friend bool operator==(const Envoi&, const Envoi&) = default;
};

// Where a new content takes its identifier and its time; tests fix them.
// Empty members take the thread's secure random source and the wall clock.
struct SourcesDuContenu {
  std::function<std::uint64_t()> horloge_ms;
};

// A new content of `genre` for `destination`: a fresh random id, the
// current time (0 before 1970), empty optional fields.
Envoi nouvel_envoi(std::string_view genre, protocole::VueOctets destination, protocole::VueOctets donnees,
                   const SourcesDuContenu& sources = {});

protocole::Octets encoder_envoi(const Envoi& envoi);

// Nothing unless: at least 7 fields, id 16 bytes, destination 16 or 32,
// references empty or 16, genre valid UTF-8, heure 8 bytes. Fields after
// the eighth are ignored.
std::optional<Envoi> decoder_envoi(protocole::VueOctets octets);

// Empty when both are empty.
protocole::Octets encoder_supplement(protocole::VueOctets annexe, std::string_view etiquette);

// Never fails: bytes that are not a record of at least two fields are the
// `annexe` itself; a label that is not UTF-8 of at most 64 characters
// reads as empty.
std::pair<protocole::Octets, std::string> decoder_supplement(protocole::VueOctets supplement);

}  // namespace orvath::coeur::messagerie
