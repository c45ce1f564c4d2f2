#include "donnees/foundation_json/uuid.hpp"

namespace orvath::donnees {

namespace {

int valeur_hex(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr bool position_de_tiret(std::size_t i) noexcept {
  return i == 8 || i == 13 || i == 18 || i == 23;
}

}  // namespace

std::optional<OctetsUuid> lire_uuid(std::string_view texte) {
  if (texte.size() != 36) return std::nullopt;
  OctetsUuid u{};
  std::size_t octet = 0;
  for (std::size_t i = 0; i < 36;) {
    if (position_de_tiret(i)) {
      if (texte[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    // Pairs of digits never straddle a dash: the groups have even lengths.
    int haut = valeur_hex(texte[i]);
    int bas = valeur_hex(texte[i + 1]);
    if (haut < 0 || bas < 0) return std::nullopt;
    u[octet++] = static_cast<std::uint8_t>(haut * 16 + bas);
    i += 2;
  }
  return u;
}

std::string uuid_en_texte(const OctetsUuid& uuid) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s.push_back('-');
    s.push_back(hex[uuid[i] >> 4]);
    s.push_back(hex[uuid[i] & 0xF]);
  }
  return s;
}

std::expected<std::optional<OctetsUuid>, std::string> uuid_optionnel_depuis_json(
    const ValeurRequete& valeur) {
  if (valeur.est_nul()) return std::optional<OctetsUuid>{};
  auto texte = valeur.exiger_texte();
  if (!texte) return std::unexpected(texte.error());
  auto u = lire_uuid(*texte);
  if (!u) return std::unexpected("UUID invalide : " + std::string(*texte));
  return std::optional<OctetsUuid>(*u);
}

}  // namespace orvath::donnees
