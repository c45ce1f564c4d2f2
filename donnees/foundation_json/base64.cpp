#include "donnees/foundation_json/base64.hpp"

#include <array>
#include <cstring>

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

// The two characters of each 12-bit value, so that three bytes take two
// look-ups instead of four.
constexpr std::array<std::array<char, 2>, 4096> paires = [] {
  std::array<std::array<char, 2>, 4096> t{};
  for (int i = 0; i < 4096; ++i) t[i] = {alphabet[i >> 6], alphabet[i & 63]};
  return t;
}();

// Writes the text of `octets` at `o`, which has room for 4 x ceil(n / 3)
// characters.
void ecrire_base64(char* o, std::span<const std::uint8_t> octets) {
  const std::uint8_t* e = octets.data();
  const std::size_t n = octets.size();
  std::size_t i = 0;
  for (; i + 3 <= n; i += 3) {
    const std::uint32_t v = (std::uint32_t{e[i]} << 16) | (std::uint32_t{e[i + 1]} << 8) | e[i + 2];
    std::memcpy(o, paires[v >> 12].data(), 2);
    std::memcpy(o + 2, paires[v & 0xfff].data(), 2);
    o += 4;
  }
  const std::size_t reste = n - i;
  if (reste == 1) {
    const std::uint32_t v = std::uint32_t{e[i]} << 16;
    *o++ = alphabet[v >> 18];
    *o++ = alphabet[(v >> 12) & 63];
    *o++ = '=';
    *o++ = '=';
  } else if (reste == 2) {
    const std::uint32_t v = (std::uint32_t{e[i]} << 16) | (std::uint32_t{e[i + 1]} << 8);
    *o++ = alphabet[v >> 18];
    *o++ = alphabet[(v >> 12) & 63];
    *o++ = alphabet[(v >> 6) & 63];
    *o++ = '=';
  }
}

}  // namespace

std::string encoder_base64(std::span<const std::uint8_t> octets) {
  std::string s;
  ajouter_base64(s, octets);
  return s;
}

void ajouter_base64(std::string& sortie, std::span<const std::uint8_t> octets) {
  const std::size_t debut = sortie.size();
  sortie.resize(debut + (octets.size() + 2) / 3 * 4);
  ecrire_base64(sortie.data() + debut, octets);
}

std::optional<std::size_t> taille_base64_decodee(std::string_view texte) {
  if (texte.size() % 4 != 0) return std::nullopt;
  if (texte.empty()) return 0;
  std::size_t remplissage = 0;
  if (texte.back() == '=') remplissage = texte[texte.size() - 2] == '=' ? 2 : 1;
  return texte.size() / 4 * 3 - remplissage;
}

bool decoder_base64_dans(std::string_view texte, BitsRestants bits_restants, std::span<std::uint8_t> sortie) {
  const auto taille = taille_base64_decodee(texte);
  if (!taille || *taille != sortie.size()) return false;
  if (texte.empty()) return true;
  const std::size_t remplissage = texte.size() / 4 * 3 - *taille;
  const auto* t = reinterpret_cast<const unsigned char*>(texte.data());
  std::uint8_t* o = sortie.data();
  // Whole groups: a character outside the alphabet makes its value
  // negative, which the running OR keeps.
  const std::size_t pleins = texte.size() / 4 - (remplissage != 0);
  std::int32_t refus = 0;
  for (std::size_t g = 0; g < pleins; ++g, t += 4, o += 3) {
    const std::int32_t a = valeurs[t[0]];
    const std::int32_t b = valeurs[t[1]];
    const std::int32_t c = valeurs[t[2]];
    const std::int32_t d = valeurs[t[3]];
    refus |= a | b | c | d;
    const std::uint32_t v = (static_cast<std::uint32_t>(a) << 18) | (static_cast<std::uint32_t>(b) << 12) |
                            (static_cast<std::uint32_t>(c) << 6) | static_cast<std::uint32_t>(d);
    o[0] = static_cast<std::uint8_t>(v >> 16);
    o[1] = static_cast<std::uint8_t>(v >> 8);
    o[2] = static_cast<std::uint8_t>(v);
  }
  if (refus < 0) return false;
  if (remplissage == 0) return true;
  // The last group: 2 or 3 characters, then its padding (the '=' were
  // counted above; any '=' earlier is outside the alphabet).
  const std::int32_t a = valeurs[t[0]];
  const std::int32_t b = valeurs[t[1]];
  const std::int32_t c = remplissage == 1 ? valeurs[t[2]] : 0;
  if (a < 0 || b < 0 || c < 0) return false;
  const std::uint32_t v = (static_cast<std::uint32_t>(a) << 18) | (static_cast<std::uint32_t>(b) << 12) |
                          (static_cast<std::uint32_t>(c) << 6);
  o[0] = static_cast<std::uint8_t>(v >> 16);
  if (remplissage == 1) o[1] = static_cast<std::uint8_t>(v >> 8);
  if (bits_restants == BitsRestants::DoiventEtreNuls) {
    if (remplissage == 2 && (v & 0xFFFF) != 0) return false;
    if (remplissage == 1 && (v & 0xFF) != 0) return false;
  }
  return true;
}

std::optional<std::vector<std::uint8_t>> decoder_base64(std::string_view texte,
                                                        BitsRestants bits_restants) {
  const auto taille = taille_base64_decodee(texte);
  if (!taille) return std::nullopt;
  std::vector<std::uint8_t> octets(*taille);
  if (!decoder_base64_dans(texte, bits_restants, octets)) return std::nullopt;
  return octets;
}

}  // namespace orvath::donnees
