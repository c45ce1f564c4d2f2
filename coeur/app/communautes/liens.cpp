#include "coeur/app/communautes/liens.hpp"

#include <array>

namespace orvath::coeur::communautes {

namespace {

char minuscule(char c) noexcept { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool commence_par(std::string_view texte, std::string_view prefixe) noexcept {
  if (texte.size() < prefixe.size()) return false;
  for (std::size_t i = 0; i < prefixe.size(); ++i) {
    if (minuscule(texte[i]) != prefixe[i]) return false;
  }
  return true;
}

bool est_espace(std::string_view t, std::size_t i, std::size_t& largeur) noexcept {
  const auto c = static_cast<unsigned char>(t[i]);
  largeur = 1;
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') return true;
  // No-break space (U+00A0) and the narrow one (U+202F), common in French.
  if (c == 0xC2 && i + 1 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0xA0) {
    largeur = 2;
    return true;
  }
  if (c == 0xE2 && i + 2 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0x80 &&
      static_cast<unsigned char>(t[i + 2]) == 0xAF) {
    largeur = 3;
    return true;
  }
  return false;
}

std::string_view sans_ponctuation_finale(std::string_view lien) noexcept {
  constexpr std::string_view finales = ".,;:!?)]}>\"'";
  constexpr std::string_view guillemet = "\xC2\xBB";  // »
  while (!lien.empty()) {
    if (finales.find(lien.back()) != std::string_view::npos) {
      lien.remove_suffix(1);
    } else if (lien.ends_with(guillemet)) {
      lien.remove_suffix(guillemet.size());
    } else {
      break;
    }
  }
  return lien;
}

}  // namespace

std::vector<std::string_view> liens_du_texte(std::string_view texte) {
  std::vector<std::string_view> liens;
  std::size_t i = 0;
  while (i < texte.size()) {
    const std::string_view reste = texte.substr(i);
    if (commence_par(reste, "http://") || commence_par(reste, "https://")) {
      std::size_t fin = i;
      std::size_t largeur = 1;
      while (fin < texte.size() && !est_espace(texte, fin, largeur)) ++fin;
      const std::string_view lien = sans_ponctuation_finale(texte.substr(i, fin - i));
      const std::size_t schema = commence_par(reste, "https://") ? 8 : 7;
      if (lien.size() > schema) liens.push_back(lien);
      i = fin;
      continue;
    }
    ++i;
  }
  return liens;
}

}  // namespace orvath::coeur::communautes
