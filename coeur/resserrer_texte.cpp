#include "coeur/resserrer_texte.hpp"

#include <unicode/utf8.h>

#include <cstdint>

#include "coeur/espaces_unicode.hpp"
#include "donnees/utf8.hpp"

namespace orvath::coeur {

namespace {

bool est_separateur(UChar32 c) {
  return (c >= 0 && c <= 0x1F) || (c >= 0x7F && c <= 0x9F) || est_espace_unicode(static_cast<char32_t>(c));
}

}  // namespace

std::string resserrer_texte(std::string_view texte) {
  const auto* octets = reinterpret_cast<const std::uint8_t*>(texte.data());
  const auto longueur = static_cast<std::int32_t>(texte.size());
  std::string sortie;
  std::size_t caracteres = 0;
  bool espace_en_attente = false;
  std::int32_t i = 0;
  while (i < longueur && caracteres < longueur_maximale_resserree) {
    UChar32 c;
    U8_NEXT(octets, i, longueur, c);
    if (c < 0) c = 0xFFFD;
    if (est_separateur(c)) {
      espace_en_attente = !sortie.empty();
      continue;
    }
    if (espace_en_attente) {
      sortie += ' ';
      ++caracteres;
      espace_en_attente = false;
      if (caracteres == longueur_maximale_resserree) break;
    }
    donnees::ajouter_scalaire(sortie, static_cast<char32_t>(c));
    ++caracteres;
  }
  return sortie;
}

}  // namespace orvath::coeur
