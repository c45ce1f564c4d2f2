#pragma once
// The sealed secrets of the secrets folder: each file holds the secret
// sealed with the local secret key (AES-256-GCM: the 12-byte nonce first,
// the 16-byte tag at the end, no associated data), and is named after the
// secret by `nom_de_fichier_du_secret`.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocole/cle.hpp"

namespace orvath::bureau {

// The file name of a secret: each ASCII letter or digit, "-", "." and "_"
// kept, every other character (a non-ASCII one counting as one, as does a
// byte that begins no valid UTF-8 sequence) replaced by "_".
std::string nom_de_fichier_du_secret(std::string_view nom);

// Why a sealed secret could not be read.
struct ErreurDeSecretScelle {
  std::string texte;  // French, names the secret
  // The file was read but is shorter than 28 bytes or does not open with
  // the key: damaged (or sealed under another key).
  bool abime = false;
};

// The secret's bytes; nothing when its file does not exist; "le secret
// {nom} : {system error}" when it cannot be read (a symbolic link is
// refused), "le secret {nom} ne s'ouvre pas" (damaged) when it is shorter
// than 28 bytes or does not open with the key.
std::expected<std::optional<std::vector<std::uint8_t>>, ErreurDeSecretScelle> lire_secret_scelle(
    const std::filesystem::path& secrets, const protocole::Cle32& cle, std::string_view nom);

}  // namespace orvath::bureau
