#pragma once

// People's photos as pictures the renderer draws: `image_de_photo` decodes
// a photo text (Base64 of a PNG, JPEG or WebP picture, optionally as a
// "data:" URL) once and keeps the picture in a process-wide cache, so that
// every avatar of that person shares it.
//
//   auto image = image_de_photo(identifiant, reponse.photo);   // none: no photo, or undecodable
//
// The cache is keyed by the person's identifier and the SHA-256 of the
// whole photo text: a new photo is never taken for the old one, and a
// person's older photo is dropped when a newer one arrives. It holds at
// most `octets_de_photos_au_plus` bytes of pixels (and of remembered
// failures) and drops the least recently used pictures beyond that; a
// dropped picture's atlas tile is freed once the last element holding it
// is gone. Pictures are reduced to 1024 pixels on their longer side, the
// largest size an avatar asks for. Any thread; one lock.

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "cadriciel/cadre/scene/image.hpp"

namespace orvath::composants {

inline constexpr std::size_t octets_de_photos_au_plus = 48u << 20;
inline constexpr std::uint32_t cote_de_photo_au_plus = 1024;

std::shared_ptr<const cadriciel::cadre::ImageDeRendu> image_de_photo(std::string_view identifiant,
                                                                     std::optional<std::string_view> photo);

// The picture drawn in a box asking for `cote` pixels (a multiple of 32,
// `taille_de_photo`): the picture itself when its smaller side is not
// larger, else a copy reduced (Lanczos) so that its smaller side is
// `cote`. Copies are kept per thread by (picture, size) while their
// picture lives: at most 512 of them and a quarter of the photo cache's
// bytes.
std::shared_ptr<const cadriciel::cadre::ImageDeRendu> photo_a_la_taille(
    const std::shared_ptr<const cadriciel::cadre::ImageDeRendu>& image, std::uint32_t cote);

// The picture of a photo text without the cache: none when it is not
// Base64 of a picture the decoder reads.
std::shared_ptr<const cadriciel::cadre::ImageDeRendu> decoder_photo(std::string_view photo);

// The cache's entries and bytes, its bound, and emptying it (tests).
struct EtatDuCacheDePhotos {
  std::size_t entrees = 0;
  std::size_t octets = 0;
};
EtatDuCacheDePhotos etat_du_cache_de_photos();
void borner_le_cache_de_photos(std::size_t octets);
void vider_le_cache_de_photos();

}  // namespace orvath::composants
