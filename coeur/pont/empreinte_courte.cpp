#include "coeur/pont/empreinte_courte.hpp"

#include "protocole/hachage.hpp"

namespace orvath::coeur::pont {

std::string empreinte_courte(std::span<const std::uint8_t> octets) {
  const protocole::Empreinte digest = protocole::empreinte(octets);
  return protocole::en_hexa(std::span<const std::uint8_t>(digest.data(), 12));
}

}  // namespace orvath::coeur::pont
