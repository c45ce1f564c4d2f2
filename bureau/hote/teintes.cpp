#include "bureau/hote/teintes.hpp"

#include "donnees/foundation_json/base64.hpp"

namespace orvath::bureau {

std::uint8_t lire_index_avatars(std::span<const std::uint8_t> octets) noexcept {
  std::uint32_t h = 0;
  for (std::uint8_t b : octets) h = (h * 31 + b) % 65536;
  return static_cast<std::uint8_t>(h % 10);
}

std::uint8_t lire_index_avatars(std::string_view octets) noexcept {
  return lire_index_avatars(
      std::span(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size()));
}

std::uint32_t teinte_de_personne(std::string_view identifiant) {
  auto octets = donnees::decoder_base64(identifiant, donnees::BitsRestants::Toleres);
  if (!octets) {
    std::string sans = std::string(identifiant);
    while (!sans.empty() && sans.back() == '=') sans.pop_back();
    while (sans.size() % 4 != 0) sans.push_back('=');
    octets = donnees::decoder_base64(sans, donnees::BitsRestants::Toleres);
  }
  if (!octets || octets->empty()) return palette_des_teintes[lire_index_avatars(identifiant)];
  return palette_des_teintes[lire_index_avatars(*octets)];
}

TeinteDeSource teinte_de_source(std::span<const SourceConnue> connues, std::string_view identifiant,
                                std::string_view nom) {
  for (const auto& s : connues) {
    if (s.identifiant == identifiant || s.nom == nom) return {s.couleur, s.image};
  }
  return {palette_des_teintes[lire_index_avatars(nom)], std::nullopt};
}

}  // namespace orvath::bureau
