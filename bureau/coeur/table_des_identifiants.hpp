#pragma once

// The table "les identifiants": screens never see identifiers, only
// handles. Any byte string (16 bytes for most things, 48 for member
// addresses, any length for texts) is interned once and gets a handle
// counted from 1. Callable from any thread.

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvath::bureau {

using Poignee = std::uint64_t;

class TableDesIdentifiants {
 public:
  // The handle of the bytes, interning them on first sight.
  Poignee identifiant_en_poignee(std::span<const std::uint8_t> octets);
  Poignee identifiant_en_poignee(std::string_view octets);
  // The bytes registered under a handle, or nothing (0 is never a handle).
  std::optional<std::vector<std::uint8_t>> identifiant_en_texte(Poignee poignee) const;

  // The upper-case UUID text of a handle whose identifier is 16 bytes;
  // nothing for another length or an unknown handle.
  std::optional<std::string> texte_d_identifiant(Poignee poignee) const;
  // The handle of a UUID text (either case: the same identifier, the same
  // handle); nothing for a text that is not a UUID.
  std::optional<Poignee> identifiant_de_texte(std::string_view texte);

 private:
  mutable std::mutex verrou_;
  std::unordered_map<std::string, Poignee> par_octets_;
  std::vector<std::string> par_poignee_;
};

}  // namespace orvath::bureau
