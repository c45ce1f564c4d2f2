// The desktop's image registry: the images the screens draw by key
// ("personne-…", "groupe-…"), each registered with its source (an avatar
// definition, a photo's bytes) and handed out as a shared image key. While
// a key's source stays the same, registering it again gives the same key,
// so that a rebuilt view compares equal to the one it replaces; a new
// source gives a new key. Callable from any thread.
//
//   RegistreDImages registre;
//   auto cle = registre.image_d_avatar("groupe-…", photo);   // null without source
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "coeur/app/messagerie/vue_messagerie.hpp"

namespace orvath::bureau {

using CleDImage = coeur::messagerie::CleDImage;

class RegistreDImages {
 public:
  // The image's shared key; none without a source.
  CleDImage image_d_avatar(std::string_view cle, std::optional<std::span<const std::uint8_t>> source);
  // The image registered under a key, or none.
  CleDImage image(std::string_view cle) const;
  std::size_t taille() const;

 private:
  mutable std::mutex verrou_;
  std::unordered_map<std::string, CleDImage> images_;
};

}  // namespace orvath::bureau
