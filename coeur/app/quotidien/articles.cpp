#include "coeur/app/quotidien/articles.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

#include "coeur/app/commun/motifs.hpp"

namespace orvath::coeur::quotidien {

namespace {

bool a_retirer(UChar32 c) {
  return c == '.' || c == '!' || c == '?' || c == ';' ||
         (c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE));
}

std::string_view rogner_piece(std::string_view piece) {
  const auto* octets = reinterpret_cast<const std::uint8_t*>(piece.data());
  const auto n = static_cast<std::int32_t>(piece.size());
  std::int32_t debut = 0;
  while (debut < n) {
    std::int32_t i = debut;
    UChar32 c;
    U8_NEXT(octets, i, n, c);
    if (!a_retirer(c)) break;
    debut = i;
  }
  std::int32_t fin = n;
  while (fin > debut) {
    std::int32_t i = fin;
    UChar32 c;
    U8_PREV(octets, debut, i, c);
    if (!a_retirer(c)) break;
    fin = i;
  }
  return piece.substr(static_cast<std::size_t>(debut), static_cast<std::size_t>(fin - debut));
}

constexpr std::string_view motif_d_article =
    "^(?i)(?:(?:de l'|de l’|d'|d’|l'|l’)|(?:du|de la|des|de|une|un|les|le|la)\\s+)";

}  // namespace

std::optional<std::string> element_suivant(DecoupeurDArticles& d) {
  while (!d.epuise) {
    std::size_t fin = d.phrase.find(',', d.position);
    std::string_view piece;
    if (fin == std::string::npos) {
      piece = std::string_view(d.phrase).substr(d.position);
      d.epuise = true;
    } else {
      piece = std::string_view(d.phrase).substr(d.position, fin - d.position);
      d.position = fin + 1;
    }
    piece = rogner_piece(piece);
    if (piece.empty()) continue;
    if (auto article = commun::motif(motif_d_article, false)) {
      auto trouve = article->chercher(piece);
      if (trouve && *trouve) piece.remove_prefix((*trouve)->fin);
    }
    if (!piece.empty()) return std::string(piece);
  }
  return std::nullopt;
}

std::vector<std::string> decouper_articles(std::string_view phrase) {
  std::string remplacee(phrase);
  if (auto separateurs = commun::motif(R"(\s+(?:et|puis|ainsi que)\s+)", true)) {
    if (auto r = separateurs->remplacer_tout(phrase, ",")) remplacee = std::move(*r);
  }
  DecoupeurDArticles decoupeur(std::move(remplacee));
  std::vector<std::string> articles;
  while (auto article = element_suivant(decoupeur)) articles.push_back(std::move(*article));
  return articles;
}

}  // namespace orvath::coeur::quotidien
