#include "coeur/app/messagerie/noms_de_fichiers.hpp"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace orvath::coeur::messagerie {

namespace {

struct Caractere {
  UChar32 c;
  std::size_t debut, fin;  // bytes
};

std::vector<Caractere> caracteres(std::string_view texte) {
  std::vector<Caractere> resultat;
  const auto* s = reinterpret_cast<const std::uint8_t*>(texte.data());
  const auto n = static_cast<std::int32_t>(texte.size());
  std::int32_t i = 0;
  while (i < n) {
    const std::int32_t debut = i;
    UChar32 c;
    U8_NEXT(s, i, n, c);
    resultat.push_back({c, static_cast<std::size_t>(debut), static_cast<std::size_t>(i)});
  }
  return resultat;
}

std::string filtrer(std::string_view texte, bool (*garder)(UChar32)) {
  std::string resultat;
  for (const Caractere& c : caracteres(texte)) {
    if (garder(c.c)) resultat.append(texte.substr(c.debut, c.fin - c.debut));
  }
  return resultat;
}

bool espace(UChar32 c) { return c == '\t' || (c >= 0 && u_charType(c) == U_SPACE_SEPARATOR); }

bool permis(UChar32 c) {
  if (c < 0) return true;
  const auto genre = u_charType(c);
  if (genre == U_CONTROL_CHAR || genre == U_FORMAT_CHAR) return false;
  return std::string_view(":*?\"<>|").find(static_cast<char>(c)) == std::string_view::npos || c > 0x7F;
}

std::string majuscules(std::string_view texte) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(texte.data(), static_cast<std::int32_t>(texte.size())));
  u.toUpper(icu::Locale::getRoot());
  std::string resultat;
  u.toUTF8String(resultat);
  return resultat;
}

bool nom_reserve(std::string_view nom) {
  if (nom == "CON" || nom == "PRN" || nom == "AUX" || nom == "NUL") return true;
  return nom.size() == 4 && (nom.starts_with("COM") || nom.starts_with("LPT")) && nom[3] >= '1' && nom[3] <= '9';
}

// The longest prefix of whole clusters within `octets` bytes.
std::string_view prefixe_d_octets(std::string_view texte, const std::vector<std::size_t>& bornes, std::size_t octets) {
  std::size_t fin = 0;
  for (std::size_t b : bornes) {
    if (b > octets) break;
    fin = b;
  }
  return texte.substr(0, fin);
}

}  // namespace

std::vector<std::size_t> bornes_de_grappes(std::string_view texte) {
  std::vector<std::size_t> bornes{0};
  if (texte.empty()) return bornes;
  UErrorCode statut = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, texte.data(), static_cast<int64_t>(texte.size()), &statut);
  const std::unique_ptr<UText, decltype(&utext_close)> garde_texte(ut, &utext_close);
  UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &statut);
  const std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> garde_it(it, &ubrk_close);
  if (U_SUCCESS(statut)) ubrk_setUText(it, ut, &statut);
  if (U_FAILURE(statut)) {
    for (const Caractere& c : caracteres(texte)) bornes.push_back(c.fin);
    return bornes;
  }
  ubrk_first(it);
  for (std::int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it)) bornes.push_back(static_cast<std::size_t>(b));
  if (bornes.back() != texte.size()) bornes.push_back(texte.size());
  return bornes;
}

std::string rogner_espaces(std::string_view texte) {
  const auto points = caracteres(texte);
  std::size_t debut = 0, fin = points.size();
  while (debut < fin && espace(points[debut].c)) ++debut;
  while (fin > debut && espace(points[fin - 1].c)) --fin;
  if (debut == fin) return {};
  return std::string(texte.substr(points[debut].debut, points[fin - 1].fin - points[debut].debut));
}

std::string nom_de_fichier_sur(std::string_view nom) {
  // 1. The last piece that is not empty.
  std::string_view piece;
  std::size_t debut = 0;
  for (std::size_t i = 0; i <= nom.size(); ++i) {
    if (i == nom.size() || nom[i] == '/' || nom[i] == '\\') {
      if (i > debut) piece = nom.substr(debut, i - debut);
      debut = i + 1;
    }
  }
  // 2 to 5.
  std::string n = rogner_espaces(filtrer(piece, permis));
  n.erase(0, n.find_first_not_of('.') == std::string::npos ? n.size() : n.find_first_not_of('.'));
  while (!n.empty() && (n.back() == ' ' || n.back() == '.')) n.pop_back();
  // 6. Reserved device names.
  if (nom_reserve(majuscules(rogner_espaces(std::string_view(n).substr(0, n.find('.')))))) n = "_" + n;
  // 7. Length, in clusters and in bytes.
  const std::vector<std::size_t> bornes = bornes_de_grappes(n);
  const std::size_t grappes = bornes.size() - 1;
  if (grappes > grappes_de_nom_max || n.size() > octets_de_nom_max) {
    const auto point = n.rfind('.');
    std::optional<std::string> extension;
    if (point != std::string::npos && point + 1 < n.size()) {
      std::string e = n.substr(point + 1);
      if (bornes_de_grappes(e).size() - 1 <= grappes_d_extension_max && e.size() + 1 < octets_de_nom_max) {
        extension = std::move(e);
      }
    }
    if (extension) {
      const std::size_t grappes_ext = bornes_de_grappes(*extension).size() - 1;
      const std::string_view radical = std::string_view(n).substr(0, point);
      const std::vector<std::size_t> bornes_radical = bornes_de_grappes(radical);
      const std::size_t garder = std::min(bornes_radical.size() - 1, grappes_de_nom_max - 1 - grappes_ext);
      std::string_view tete = radical.substr(0, bornes_radical[garder]);
      tete = prefixe_d_octets(tete, bornes_radical, octets_de_nom_max - 1 - extension->size());
      n = std::string(tete) + "." + *extension;
    } else {
      std::string_view tete = std::string_view(n).substr(0, bornes[std::min(grappes_de_nom_max, grappes)]);
      n = std::string(prefixe_d_octets(tete, bornes, octets_de_nom_max));
    }
  }
  // 8.
  if (n.empty()) return "Fichier";
  return n;
}

}  // namespace orvath::coeur::messagerie
