// UTF-8 as RFC 3629 defines it: no overlong form, no surrogate, nothing
// above U+10FFFF. The one validation of the code base; every layer that
// checks, decodes, counts or repairs UTF-8 uses these functions.
//
// Header-only and free of every other part of the program: the hook
// program, which links nothing of the desktop program, includes it too, so
// both sides of the hook socket read texts by the very same rules.
//
//   if (!donnees::est_utf8_valide(nom)) return std::unexpected("le nom n'est pas de l'UTF-8");
//   const std::string lisible = donnees::utf8_avec_remplacement(octets_du_systeme);
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvath::donnees {

// The replacement character U+FFFD.
inline constexpr char32_t caractere_de_remplacement = 0xFFFD;

// What starts at a position of a text: a well-formed sequence (1 to 4
// bytes) and its scalar value, or a maximal ill-formed subpart (the bytes
// that the Unicode standard replaces by one U+FFFD: a lead byte and the
// continuation bytes that fit it, at least one byte).
struct SequenceUtf8 {
  std::size_t longueur = 1;
  bool valide = false;
  char32_t scalaire = caractere_de_remplacement;
};

// Requires position < texte.size().
constexpr SequenceUtf8 examiner_utf8(std::string_view texte, std::size_t position) noexcept {
  const auto octet = [&](std::size_t i) { return static_cast<unsigned char>(texte[i]); };
  const unsigned char tete = octet(position);
  if (tete < 0x80) return {1, true, tete};
  std::size_t attendus = 0;
  unsigned char bas = 0x80;
  unsigned char haut = 0xBF;
  char32_t valeur = 0;
  if (tete >= 0xC2 && tete <= 0xDF) {
    attendus = 1;
    valeur = tete & 0x1F;
  } else if (tete >= 0xE0 && tete <= 0xEF) {
    attendus = 2;
    valeur = tete & 0x0F;
    if (tete == 0xE0) bas = 0xA0;
    if (tete == 0xED) haut = 0x9F;
  } else if (tete >= 0xF0 && tete <= 0xF4) {
    attendus = 3;
    valeur = tete & 0x07;
    if (tete == 0xF0) bas = 0x90;
    if (tete == 0xF4) haut = 0x8F;
  } else {
    return {1, false, caractere_de_remplacement};
  }
  std::size_t lus = 1;
  for (std::size_t k = 0; k < attendus; ++k) {
    const std::size_t i = position + lus;
    if (i >= texte.size()) return {lus, false, caractere_de_remplacement};
    const unsigned char suite = octet(i);
    // Only the first continuation byte has a narrowed range.
    if (suite < (k == 0 ? bas : 0x80) || suite > (k == 0 ? haut : 0xBF)) {
      return {lus, false, caractere_de_remplacement};
    }
    valeur = (valeur << 6) | (suite & 0x3F);
    ++lus;
  }
  return {lus, true, valeur};
}

// The number of scalar values of well-formed UTF-8; nothing otherwise.
constexpr std::optional<std::size_t> nombre_de_scalaires(std::string_view texte) noexcept {
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < texte.size()) {
    if (static_cast<unsigned char>(texte[i]) < 0x80) {
      ++i;
    } else {
      const SequenceUtf8 s = examiner_utf8(texte, i);
      if (!s.valide) return std::nullopt;
      i += s.longueur;
    }
    ++n;
  }
  return n;
}

// True when the bytes are well-formed UTF-8.
constexpr bool est_utf8_valide(std::string_view texte) noexcept { return nombre_de_scalaires(texte).has_value(); }

// The length (1 to 4) of the well-formed sequence at `position`, or 0 when
// the bytes there are ill-formed or cut short. Requires position < size.
constexpr std::size_t longueur_utf8_valide(std::string_view texte, std::size_t position) noexcept {
  const SequenceUtf8 s = examiner_utf8(texte, position);
  return s.valide ? s.longueur : 0;
}

// Decodes the scalar value at `position` and moves `position` past it; an
// ill-formed subpart gives U+FFFD and is passed over whole. Requires
// position < size.
constexpr char32_t lire_scalaire(std::string_view texte, std::size_t& position) noexcept {
  const SequenceUtf8 s = examiner_utf8(texte, position);
  position += s.longueur;
  return s.scalaire;
}

// Appends the UTF-8 form of a scalar value.
inline void ajouter_scalaire(std::string& sortie, char32_t c) {
  if (c < 0x80) {
    sortie.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    sortie.push_back(static_cast<char>(0xC0 | (c >> 6)));
    sortie.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    sortie.push_back(static_cast<char>(0xE0 | (c >> 12)));
    sortie.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    sortie.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    sortie.push_back(static_cast<char>(0xF0 | (c >> 18)));
    sortie.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    sortie.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    sortie.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The bytes as UTF-8 with each maximal ill-formed subpart replaced by one
// U+FFFD, as the Unicode standard recommends for lossy conversion; valid
// input comes back as it is.
inline std::string utf8_avec_remplacement(std::string_view octets) {
  std::string sortie;
  sortie.reserve(octets.size());
  std::size_t i = 0;
  while (i < octets.size()) {
    const SequenceUtf8 s = examiner_utf8(octets, i);
    if (s.valide) {
      sortie.append(octets.substr(i, s.longueur));
    } else {
      ajouter_scalaire(sortie, caractere_de_remplacement);
    }
    i += s.longueur;
  }
  return sortie;
}

}  // namespace orvath::donnees
