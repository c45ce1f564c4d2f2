#include "hook/utf8.hpp"

namespace orvath::hook {

namespace {

// Length of the well-formed prefix of the sequence starting at `debut`
// (1 to 4 bytes) and whether it is complete. An incomplete or invalid
// sequence reports how many bytes make its maximal ill-formed subpart.
struct Sequence {
  std::size_t longueur;
  bool valide;
  char32_t scalaire;
};

Sequence examiner(std::string_view t, std::size_t debut) {
  const auto octet = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
  const unsigned char tete = octet(debut);
  if (tete < 0x80) {
    return {1, true, tete};
  }
  std::size_t attendus;
  unsigned char bas = 0x80;
  unsigned char haut = 0xBF;
  char32_t valeur;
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
    const std::size_t i = debut + lus;
    if (i >= t.size()) {
      return {lus, false, caractere_de_remplacement};
    }
    const unsigned char suite = octet(i);
    // Only the first continuation byte has a narrowed range.
    const unsigned char min = k == 0 ? bas : 0x80;
    const unsigned char max = k == 0 ? haut : 0xBF;
    if (suite < min || suite > max) {
      return {lus, false, caractere_de_remplacement};
    }
    valeur = (valeur << 6) | (suite & 0x3F);
    ++lus;
  }
  return {lus, true, valeur};
}

}  // namespace

bool est_utf8_valide(std::string_view octets) {
  std::size_t i = 0;
  while (i < octets.size()) {
    if (static_cast<unsigned char>(octets[i]) < 0x80) {
      ++i;
      continue;
    }
    const Sequence s = examiner(octets, i);
    if (!s.valide) {
      return false;
    }
    i += s.longueur;
  }
  return true;
}

std::string utf8_avec_remplacement(std::string_view octets) {
  std::string sortie;
  sortie.reserve(octets.size());
  std::size_t i = 0;
  while (i < octets.size()) {
    const Sequence s = examiner(octets, i);
    if (s.valide) {
      sortie.append(octets.substr(i, s.longueur));
    } else {
      ajouter_scalaire(sortie, caractere_de_remplacement);
    }
    i += s.longueur;
  }
  return sortie;
}

std::size_t longueur_utf8_valide(std::string_view texte, std::size_t position) {
  const Sequence s = examiner(texte, position);
  return s.valide ? s.longueur : 0;
}

char32_t lire_scalaire(std::string_view texte, std::size_t& position) {
  const Sequence s = examiner(texte, position);
  position += s.longueur;
  return s.scalaire;
}

void ajouter_scalaire(std::string& sortie, char32_t c) {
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

}  // namespace orvath::hook
