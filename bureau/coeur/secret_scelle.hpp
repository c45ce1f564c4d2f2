#pragma once
// The sealed secrets of the secrets folder: each file is the secret sealed
// with the device key (AES-256-GCM: the 12-byte nonce first, the 16-byte
// tag at the end, no associated data).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocole/cle.hpp"

namespace orvath::bureau {

// Why a sealed secret could not be read.
struct ErreurDeSecretScelle {
  std::string texte;  // French, names the secret
  // The file was read but is shorter than 28 bytes or does not open with
  // the key: damaged (or sealed under another key).
  bool abime = false;
};

// The secret's bytes; nothing when its file does not exist; the error when
// the file cannot be read, is shorter than 28 bytes or does not open with
// the key.
std::expected<std::optional<std::vector<std::uint8_t>>, ErreurDeSecretScelle> lire_secret_scelle(
    const std::filesystem::path& secrets, const protocole::Cle32& cle, std::string_view nom);

}  // namespace orvath::bureau
