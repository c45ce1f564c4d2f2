#pragma once

// The member card's pictures (its banner and photo), decoded from their
// Base64 texts once per card: the card redraws at every frame of its
// animations and must not decode again.
//
//   if (auto b = carte.bannieres.image_de_banniere(fiche.banniere)) ...
//
// Owned by one card, GUI thread.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvath::composants {

enum class FormatDImageEncodee : std::uint8_t { png, jpeg };

struct ImageEncodee {
  std::vector<std::uint8_t> octets;
  FormatDImageEncodee format = FormatDImageEncodee::jpeg;
  std::uint64_t identifiant = 0;  // hashed from the bytes
};

class ImagesDeBanniere {
 public:
  // The cached image of the text; else its standard Base64 decoded (none,
  // and nothing cached, when it does not decode), tagged PNG when it
  // begins with 0x89 0x50 and JPEG otherwise.
  std::shared_ptr<const ImageEncodee> image_de_banniere(const std::string& base64);
  std::size_t taille() const { return images_.size(); }

 private:
  std::unordered_map<std::string, std::shared_ptr<const ImageEncodee>> images_;
};

}  // namespace orvath::composants
