#include "cadriciel/plateforme/x11/reglages_x.hpp"

#include <algorithm>
#include <cctype>

namespace orvath::cadriciel::plateforme::x11 {

Apparence ReglagesX::apparence() const {
  if (prefere_sombre && *prefere_sombre != 0) return Apparence::sombre;
  if (theme) {
    std::string t = *theme;
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (t.find("dark") != std::string::npos) return Apparence::sombre;
  }
  return Apparence::claire;
}

std::optional<ReglagesX> ReglagesX::lire(std::span<const std::uint8_t> o) {
  // byte order, 3 unused, serial, count; then per setting: type, unused,
  // name length (16 bits), name padded to 4, last-change serial, value.
  if (o.size() < 12) return std::nullopt;
  const bool msb = o[0] == 1;
  std::size_t i = 0;
  const auto c16 = [&](std::size_t p) -> std::uint32_t {
    return msb ? (std::uint32_t{o[p]} << 8 | o[p + 1]) : (std::uint32_t{o[p + 1]} << 8 | o[p]);
  };
  const auto c32 = [&](std::size_t p) -> std::uint32_t {
    return msb ? (std::uint32_t{o[p]} << 24 | std::uint32_t{o[p + 1]} << 16 | std::uint32_t{o[p + 2]} << 8 | o[p + 3])
               : (std::uint32_t{o[p + 3]} << 24 | std::uint32_t{o[p + 2]} << 16 | std::uint32_t{o[p + 1]} << 8 | o[p]);
  };
  const auto arrondi = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
  const std::uint32_t nombre = c32(8);
  i = 12;
  ReglagesX r;
  for (std::uint32_t k = 0; k < nombre; ++k) {
    if (i + 4 > o.size()) return std::nullopt;
    const std::uint8_t type = o[i];
    const std::size_t longueur_nom = c16(i + 2);
    i += 4;
    if (i + arrondi(longueur_nom) + 4 > o.size()) return std::nullopt;
    const std::string nom(reinterpret_cast<const char*>(o.data() + i), longueur_nom);
    i += arrondi(longueur_nom) + 4;  // name, last-change serial
    switch (type) {
      case 0:  // integer
        if (i + 4 > o.size()) return std::nullopt;
        if (nom == "Gtk/ApplicationPreferDarkTheme") r.prefere_sombre = static_cast<std::int32_t>(c32(i));
        i += 4;
        break;
      case 1: {  // string
        if (i + 4 > o.size()) return std::nullopt;
        const std::size_t longueur = c32(i);
        i += 4;
        if (longueur > o.size() || i + arrondi(longueur) > o.size()) return std::nullopt;
        if (nom == "Net/ThemeName") r.theme = std::string(reinterpret_cast<const char*>(o.data() + i), longueur);
        i += arrondi(longueur);
        break;
      }
      case 2:  // colour: four 16-bit channels
        if (i + 8 > o.size()) return std::nullopt;
        i += 8;
        break;
      default:
        return std::nullopt;
    }
  }
  return r;
}

}  // namespace orvath::cadriciel::plateforme::x11
