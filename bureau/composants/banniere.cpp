#include "bureau/composants/banniere.hpp"

#include "donnees/foundation_json/base64.hpp"
#include "protocole/hachage.hpp"

namespace orvath::composants {

std::shared_ptr<const ImageEncodee> ImagesDeBanniere::image_de_banniere(const std::string& base64) {
  if (auto it = images_.find(base64); it != images_.end()) return it->second;
  auto octets = donnees::decoder_base64(base64, donnees::BitsRestants::Toleres);
  if (!octets) return nullptr;
  auto image = std::make_shared<ImageEncodee>();
  image->format = octets->size() >= 2 && (*octets)[0] == 0x89 && (*octets)[1] == 0x50 ? FormatDImageEncodee::png
                                                                                       : FormatDImageEncodee::jpeg;
  const auto h = protocole::empreinte(*octets);
  for (int i = 0; i < 8; ++i) image->identifiant = (image->identifiant << 8) | h[static_cast<std::size_t>(i)];
  image->octets = std::move(*octets);
  images_.emplace(base64, image);
  return image;
}

}  // namespace orvath::composants
