#include "bureau/systeme/registre_d_images.hpp"

#include <algorithm>

namespace orvath::bureau {

CleDImage RegistreDImages::image_d_avatar(std::string_view cle, std::optional<std::span<const std::uint8_t>> source) {
  if (!source) return nullptr;
  std::lock_guard garde(verrou_);
  auto it = images_.find(std::string(cle));
  if (it != images_.end() && std::equal(it->second->source.begin(), it->second->source.end(), source->begin(),
                                        source->end())) {
    return it->second;
  }
  auto image = std::make_shared<const coeur::messagerie::ImageDuBureau>(
      coeur::messagerie::ImageDuBureau{std::string(cle), std::vector<std::uint8_t>(source->begin(), source->end())});
  if (it != images_.end()) {
    it->second = image;
  } else {
    images_.emplace(std::string(cle), image);
  }
  return image;
}

CleDImage RegistreDImages::image(std::string_view cle) const {
  std::lock_guard garde(verrou_);
  const auto it = images_.find(std::string(cle));
  return it == images_.end() ? nullptr : it->second;
}

std::size_t RegistreDImages::taille() const {
  std::lock_guard garde(verrou_);
  return images_.size();
}

}  // namespace orvath::bureau
