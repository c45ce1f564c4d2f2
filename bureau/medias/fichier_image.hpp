#pragma once

// Reading a picture or media file that may be sealed: the one reader of
// the received files of the data folder. The size is read first (over
// 67,108,928 bytes the content is not read); a content that begins with
// the sealed local file line is opened with the local storage keys of the
// process, each on a copy, and the first plain result is returned.
//
//   auto octets = lire_fichier_image(chemin);
//   if (!octets) return std::unexpected(octets.error());   // TropGrande, Abimee or Scellee

#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

#include "bureau/medias/decodage.hpp"

namespace orvath::bureau::medias {

// The plain bytes, or: `TropGrande` over the size limit, `Abimee` when the
// size or the content cannot be read, `Scellee` when no key opens it.
std::expected<std::vector<std::uint8_t>, ErreurImage> lire_fichier_image(const std::filesystem::path& chemin);

}  // namespace orvath::bureau::medias
