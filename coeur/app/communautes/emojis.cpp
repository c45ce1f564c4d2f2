#include "coeur/app/communautes/emojis.hpp"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace orvath::coeur::communautes {

namespace {

// The code points of UTF-8 text; none when it is not UTF-8.
std::optional<std::vector<UChar32>> scalaires(std::string_view texte) {
  std::vector<UChar32> points;
  const auto* s = reinterpret_cast<const std::uint8_t*>(texte.data());
  const auto n = static_cast<std::int32_t>(texte.size());
  std::int32_t i = 0;
  while (i < n) {
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0) return std::nullopt;
    points.push_back(c);
  }
  return points;
}

bool est_emoji(UChar32 c) { return u_hasBinaryProperty(c, UCHAR_EMOJI); }

}  // namespace

std::vector<std::size_t> bornes_de_graphemes(std::string_view texte) {
  std::vector<std::size_t> bornes{0};
  if (texte.empty()) return bornes;
  UErrorCode statut = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, texte.data(), static_cast<int64_t>(texte.size()), &statut);
  const std::unique_ptr<UText, decltype(&utext_close)> garde_texte(ut, &utext_close);
  UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &statut);
  const std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> garde_it(it, &ubrk_close);
  if (U_SUCCESS(statut)) ubrk_setUText(it, ut, &statut);
  if (U_FAILURE(statut)) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(texte.data());
    const auto n = static_cast<std::int32_t>(texte.size());
    for (std::int32_t i = 0; i < n;) {
      UChar32 c;
      U8_NEXT(s, i, n, c);
      bornes.push_back(static_cast<std::size_t>(i));
    }
    return bornes;
  }
  ubrk_first(it);
  for (std::int32_t b = ubrk_next(it); b != UBRK_DONE; b = ubrk_next(it)) bornes.push_back(static_cast<std::size_t>(b));
  if (bornes.back() != texte.size()) bornes.push_back(texte.size());
  return bornes;
}

bool commence_par_un_emoji(std::string_view texte) {
  const auto points = scalaires(texte);
  if (!points || points->empty()) return false;
  const UChar32 premier = points->front();
  if (u_hasBinaryProperty(premier, UCHAR_EMOJI_PRESENTATION)) return true;
  return est_emoji(premier) && points->size() > 1;
}

bool est_emoji_seul(std::string_view texte) {
  if (texte.size() > 64) return false;
  const auto points = scalaires(texte);
  if (!points || points->empty() || points->size() > 16) return false;
  if (bornes_de_graphemes(texte).size() != 2) return false;
  if (!commence_par_un_emoji(texte)) return false;
  return std::all_of(points->begin(), points->end(), [](UChar32 c) {
    return est_emoji(c) || c == 0x200D || c == 0x20E3 || c == 0xFE0F || (c >= 0xE0020 && c <= 0xE007F);
  });
}

bool que_des_emojis(std::string_view texte) {
  // The first character that is not white space must be an emoji: most
  // texts stop here, before any copy.
  {
    const auto* s = reinterpret_cast<const std::uint8_t*>(texte.data());
    const auto n = static_cast<std::int32_t>(texte.size());
    std::int32_t i = 0;
    UChar32 c = 0;
    while (i < n) {
      U8_NEXT(s, i, n, c);
      if (c < 0) return false;
      if (!u_isUWhiteSpace(c)) break;
    }
    if (i == n && (c < 0 || u_isUWhiteSpace(c))) return false;
    if (!est_emoji(c)) return false;
  }
  const auto points = scalaires(texte);
  if (!points) return false;
  std::string serre;
  serre.reserve(texte.size());
  for (const UChar32 c : *points) {
    if (u_isUWhiteSpace(c)) continue;
    char tampon[4];
    std::int32_t n = 0;
    U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t*>(tampon), n, c);
    serre.append(tampon, static_cast<std::size_t>(n));
  }
  // Cheap refusals first: three emoji of at most 64 bytes, the first
  // leading; most texts stop here without the segmenter.
  if (serre.empty() || serre.size() > 3 * 64 || !commence_par_un_emoji(serre)) return false;
  const std::vector<std::size_t> bornes = bornes_de_graphemes(serre);
  const std::size_t grappes = bornes.size() - 1;
  if (grappes < 1 || grappes > 3) return false;
  for (std::size_t i = 0; i < grappes; ++i) {
    if (!est_emoji_seul(std::string_view(serre).substr(bornes[i], bornes[i + 1] - bornes[i]))) return false;
  }
  return true;
}

int rang_de_reaction(std::string_view reaction) noexcept {
  constexpr std::string_view rapides[] = {"\u2764\uFE0F", "\U0001F44D", "\U0001F44E", "\U0001F602", "\u203C\uFE0F",
                                          "\u2753"};
  for (int i = 0; i < 6; ++i) {
    if (reaction == rapides[i]) return i;
  }
  return 99;
}

}  // namespace orvath::coeur::communautes
