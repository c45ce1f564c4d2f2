#pragma once

// The community tag that the user wears: the value of "wearing" in
// "communautes/tags.json" (null when no tag is worn), and the generic
// reader of an object of Base64 byte strings.

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::coeur::communautes {

using Octets = std::vector<std::uint8_t>;

struct DefinitionDeTag {
  std::string sigle;
  Octets icone;
  std::string couleur;
  Octets sel;

  friend bool operator==(const DefinitionDeTag&, const DefinitionDeTag&) = default;
};

struct ClesDeTag {
  Octets p256;
  Octets mldsa;

  friend bool operator==(const ClesDeTag&, const ClesDeTag&) = default;
};

// Byte strings by name, ordered by the UTF-8 bytes of the name (a prefix
// first).
using EnregistrementMessagerie = std::map<std::string, Octets>;

struct Porte {
  Octets community;
  bool is_public = false;
  std::optional<std::string> name;
  DefinitionDeTag definition;
  std::uint64_t number = 0;
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  std::vector<ClesDeTag> keys;
  std::vector<Octets> attestations;
  std::vector<Octets> signatures;
  // One optional text per place; none is an empty place (null in the file).
  std::vector<std::optional<std::string>> places;
  EnregistrementMessagerie proofs;
  std::uint64_t requested_at = 0;  // milliseconds since 1970

  friend bool operator==(const Porte&, const Porte&) = default;
};

// Reads the record from the object reader built over the "wearing" object.
// Keys in any order, unknown keys ignored at every level; unsigned values
// read by the signed bit pattern; "name" absent or null gives none. The
// first missing key in the order community, isPublic, definition, number,
// from, to, keys, attestations, signatures, places, proofs, requestedAt
// fails with "missing field `{}`"; inside "definition" the order is sigle,
// icone, couleur, sel, inside each key pair p256, mldsa.
std::expected<Porte, donnees::ErreurJson> lire_porte(donnees::AccesObjet& acces);

// The pending value as an object of Base64 texts: "valeur sans clé" when
// nothing is pending, "un objet attendu, … trouvé" for another kind, the
// first undecodable text fails. The first of a repeated key is kept.
std::expected<EnregistrementMessagerie, donnees::ErreurJson> lire_enregistrement_messagerie(
    donnees::AccesObjet& acces);

// The record's object, keys in the order community, isPublic, name (only
// when present), definition, number, from, to, keys, attestations,
// signatures, places (null for an empty place), proofs (in key order),
// requestedAt; never fails.
donnees::Valeur ecrire_porte(const Porte& porte);

}  // namespace orvath::coeur::communautes
