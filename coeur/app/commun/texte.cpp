#include "coeur/app/commun/texte.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace orvath::coeur::commun {

namespace {

// The code point starting at `i` and the index after it; an invalid
// sequence gives a negative code point and advances by at least one byte.
UChar32 point_suivant(std::string_view texte, std::int32_t& i) {
  UChar32 c;
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(texte.data()), i,
          static_cast<std::int32_t>(texte.size()), c);
  return c;
}

}  // namespace

std::string majuscule_initiale(std::string_view texte) {
  if (texte.empty()) return {};
  std::int32_t fin = 0;
  const UChar32 c = point_suivant(texte, fin);
  if (c < 0) return std::string(texte);
  icu::UnicodeString premier(c);
  premier.toUpper(icu::Locale::getRoot());
  std::string resultat;
  premier.toUTF8String(resultat);
  resultat.append(texte.substr(static_cast<std::size_t>(fin)));
  return resultat;
}

std::string en_minuscules(std::string_view texte) {
  // Pure ASCII needs no ICU round trip.
  bool ascii = true;
  for (unsigned char c : texte) {
    if (c >= 0x80) {
      ascii = false;
      break;
    }
  }
  if (ascii) {
    std::string r(texte);
    for (char& c : r) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return r;
  }
  auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(texte.data(),
                                                         static_cast<std::int32_t>(texte.size())));
  u.toLower(icu::Locale::getRoot());
  std::string r;
  u.toUTF8String(r);
  return r;
}

std::string_view rogner_espaces(std::string_view texte) {
  const auto n = static_cast<std::int32_t>(texte.size());
  const auto* octets = reinterpret_cast<const std::uint8_t*>(texte.data());
  std::int32_t debut = 0;
  while (debut < n) {
    std::int32_t i = debut;
    UChar32 c;
    U8_NEXT(octets, i, n, c);
    if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) break;
    debut = i;
  }
  std::int32_t fin = n;
  while (fin > debut) {
    std::int32_t i = fin;
    UChar32 c;
    U8_PREV(octets, debut, i, c);
    if (c < 0 || !u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) break;
    fin = i;
  }
  return texte.substr(static_cast<std::size_t>(debut), static_cast<std::size_t>(fin - debut));
}

}  // namespace orvath::coeur::commun
