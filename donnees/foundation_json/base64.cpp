#include "donnees/foundation_json/base64.hpp"

#include <array>

namespace orvath::donnees {

namespace {

constexpr char alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of each alphabet character, -1 for every other byte.
constexpr std::array<std::int8_t, 256> valeurs = [] {
  std::array<std::int8_t, 256> t{};
  t.fill(-1);
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return t;
}();

}  // namespace

std::string encoder_base64(std::span<const std::uint8_t> octets) {
  std::string s;
  s.resize((octets.size() + 2) / 3 * 4);
  char* o = s.data();
  std::size_t i = 0;
  for (; i + 3 <= octets.size(); i += 3) {
    std::uint32_t v = (std::uint32_t{octets[i]} << 16) | (std::uint32_t{octets[i + 1]} << 8) |
                      octets[i + 2];
    *o++ = alphabet[v >> 18];
    *o++ = alphabet[(v >> 12) & 63];
    *o++ = alphabet[(v >> 6) & 63];
    *o++ = alphabet[v & 63];
  }
  const std::size_t reste = octets.size() - i;
  if (reste == 1) {
    std::uint32_t v = std::uint32_t{octets[i]} << 16;
    *o++ = alphabet[v >> 18];
    *o++ = alphabet[(v >> 12) & 63];
    *o++ = '=';
    *o++ = '=';
  } else if (reste == 2) {
    std::uint32_t v = (std::uint32_t{octets[i]} << 16) | (std::uint32_t{octets[i + 1]} << 8);
    *o++ = alphabet[v >> 18];
    *o++ = alphabet[(v >> 12) & 63];
    *o++ = alphabet[(v >> 6) & 63];
    *o++ = '=';
  }
  return s;
}

std::optional<std::vector<std::uint8_t>> decoder_base64(std::string_view texte,
                                                        BitsRestants bits_restants) {
  if (texte.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> octets;
  if (texte.empty()) return octets;
  std::size_t remplissage = 0;
  if (texte.back() == '=') remplissage = texte[texte.size() - 2] == '=' ? 2 : 1;
  octets.reserve(texte.size() / 4 * 3 - remplissage);
  const std::size_t groupes = texte.size() / 4;
  for (std::size_t g = 0; g < groupes; ++g) {
    const bool dernier = g + 1 == groupes;
    const std::size_t utiles = dernier ? 4 - remplissage : 4;
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const auto c = static_cast<unsigned char>(texte[g * 4 + k]);
      std::int8_t six;
      if (k < utiles) {
        six = valeurs[c];
        if (six < 0) return std::nullopt;
      } else {
        six = 0;  // the '=' of the padding, checked above
      }
      v = (v << 6) | static_cast<std::uint32_t>(six);
    }
    octets.push_back(static_cast<std::uint8_t>(v >> 16));
    if (utiles >= 3) octets.push_back(static_cast<std::uint8_t>(v >> 8));
    if (utiles == 4) octets.push_back(static_cast<std::uint8_t>(v));
    if (dernier && bits_restants == BitsRestants::DoiventEtreNuls) {
      if (utiles == 2 && (v & 0xFFFF) != 0) return std::nullopt;
      if (utiles == 3 && (v & 0xFF) != 0) return std::nullopt;
    }
  }
  return octets;
}

}  // namespace orvath::donnees
