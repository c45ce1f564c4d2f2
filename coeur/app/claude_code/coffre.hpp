#pragma once

// The secret vault that the desktop host hands the core: small secrets by
// entry name. The supervision keeps one entry, "claude-jeton".
//
// Implementations are called from the master thread only; a secret never
// reaches a log through them.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvath::coeur::claude_code {

class Coffre {
 public:
  virtual ~Coffre() = default;
  // The stored bytes, nothing when there is no such entry, or the vault's
  // error text.
  virtual std::expected<std::optional<std::vector<std::uint8_t>>, std::string> lire(std::string_view nom) = 0;
  // Stores the bytes under the name, replacing an earlier entry.
  virtual std::expected<void, std::string> ecrire(std::string_view nom, std::span<const std::uint8_t> octets) = 0;
  // Removes the entry; an absent entry is no error.
  virtual std::expected<void, std::string> supprimer(std::string_view nom) = 0;
};

}  // namespace orvath::coeur::claude_code
