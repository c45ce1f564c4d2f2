#include "coeur/ensemble_d_uuids.hpp"

#include "donnees/foundation_json/uuid.hpp"

namespace orvath::coeur {

std::set<std::array<std::uint8_t, 16>> ensemble_d_uuids(std::span<const std::string> textes) {
  std::set<std::array<std::uint8_t, 16>> ensemble;
  for (const std::string& texte : textes) {
    if (auto uuid = donnees::lire_uuid(texte)) ensemble.insert(*uuid);
  }
  return ensemble;
}

}  // namespace orvath::coeur
