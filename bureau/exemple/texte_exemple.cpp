#include "bureau/exemple/texte_exemple.hpp"

#include "coeur/espaces_unicode.hpp"

namespace orvath::bureau::exemple {

std::pair<char32_t, std::size_t> caractere_a(std::string_view texte, std::size_t i) noexcept {
  const auto octet = [&](std::size_t k) { return static_cast<unsigned char>(texte[k]); };
  const unsigned char c = octet(i);
  std::size_t longueur = 0;
  char32_t valeur = 0;
  if (c < 0x80) return {c, 1};
  if ((c & 0xE0) == 0xC0) {
    longueur = 2;
    valeur = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    longueur = 3;
    valeur = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    longueur = 4;
    valeur = c & 0x07;
  } else {
    return {c, 1};
  }
  if (i + longueur > texte.size()) return {c, 1};
  for (std::size_t k = 1; k < longueur; ++k) {
    if ((octet(i + k) & 0xC0) != 0x80) return {c, 1};
    valeur = (valeur << 6) | (octet(i + k) & 0x3F);
  }
  return {valeur, longueur};
}

std::string_view premier_mot(std::string_view texte) noexcept {
  std::size_t i = 0;
  while (i < texte.size()) {
    auto [c, n] = caractere_a(texte, i);
    if (!coeur::est_espace_unicode(c)) break;
    i += n;
  }
  std::size_t fin = i;
  while (fin < texte.size()) {
    auto [c, n] = caractere_a(texte, fin);
    if (coeur::est_espace_unicode(c)) break;
    fin += n;
  }
  return texte.substr(i, fin - i);
}

std::string_view rogner(std::string_view texte) noexcept { return coeur::rogner_espaces(texte); }

std::size_t premiere_occurrence(std::string_view texte, std::string_view aiguille) noexcept {
  return texte.find(aiguille);
}

}  // namespace orvath::bureau::exemple
