#include "coeur/espaces_unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace orvath::coeur {

bool est_espace_unicode(char32_t c) noexcept { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

std::string_view rogner_espaces(std::string_view texte) noexcept {
  const auto* octets = reinterpret_cast<const std::uint8_t*>(texte.data());
  const auto longueur = static_cast<std::int32_t>(texte.size());
  std::int32_t debut = 0;
  while (debut < longueur) {
    std::int32_t suivant = debut;
    UChar32 c;
    U8_NEXT(octets, suivant, longueur, c);
    if (c < 0 || !est_espace_unicode(static_cast<char32_t>(c))) break;
    debut = suivant;
  }
  std::int32_t fin = longueur;
  while (fin > debut) {
    std::int32_t precedent = fin;
    UChar32 c;
    U8_PREV(octets, debut, precedent, c);
    if (c < 0 || !est_espace_unicode(static_cast<char32_t>(c))) break;
    fin = precedent;
  }
  return texte.substr(static_cast<std::size_t>(debut), static_cast<std::size_t>(fin - debut));
}

}  // namespace orvath::coeur
