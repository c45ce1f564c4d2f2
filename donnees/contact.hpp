// The stored contact of the messaging account, one dialect object per
// contact, members in this order (optional members written only when
// present):
//   identity (Base64, the 2657-byte identity blob), devices (public keys
//   record), name, company?, nickname?, tokenToThem, tokenFromThem (Base64),
//   verified, checkCode?, checkExchange? (Base64), checkSecret? (Base64),
//   myConfirmation?, theirConfirmation?, added (date), legacyUser? and
//   legacyConversation? (16-byte identifiers as upper-case UUID texts), communityPerson? (Base64), hidesMyName?
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "donnees/cles_publiques.hpp"
#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/erreur_json.hpp"
#include "donnees/foundation_json/valeur.hpp"

namespace orvath::donnees {

struct Contact {
  using Octets = std::vector<std::uint8_t>;
  Octets identity;
  ClesPubliques devices;
  std::string name;
  std::optional<std::string> company;
  std::optional<std::string> nickname;
  Octets tokenToThem;
  Octets tokenFromThem;
  bool verified = false;
  std::optional<std::string> checkCode;
  std::optional<Octets> checkExchange;
  std::optional<Octets> checkSecret;
  std::optional<std::string> myConfirmation;
  std::optional<std::string> theirConfirmation;
  double added = 0;  // by the document's date strategy
  std::optional<Octets> legacyUser;          // 16 bytes
  std::optional<Octets> legacyConversation;  // 16 bytes
  std::optional<Octets> communityPerson;
  std::optional<bool> hidesMyName;

  friend bool operator==(const Contact&, const Contact&) = default;
};

std::expected<Contact, ErreurJson> lire_contact(Valeur valeur, StrategieDate strategie = {});
std::expected<Valeur, ErreurJson> ecrire_contact(const Contact& contact,
                                                 StrategieDate strategie = {});

}  // namespace orvath::donnees
