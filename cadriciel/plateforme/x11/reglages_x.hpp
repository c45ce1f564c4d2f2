#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "cadriciel/plateforme/fenetre.hpp"

namespace orvath::cadriciel::plateforme::x11 {

// The desktop's settings as its settings manager publishes them to X
// clients (the XSETTINGS property): what the platform reads of them.
struct ReglagesX {
  std::optional<std::string> theme;           // "Net/ThemeName"
  std::optional<std::int32_t> prefere_sombre;  // "Gtk/ApplicationPreferDarkTheme"

  // Dark when the application is asked to prefer dark, or when the theme's
  // name says so ("Adwaita-dark").
  Apparence apparence() const;

  // Reads the property's bytes; none when they are malformed.
  static std::optional<ReglagesX> lire(std::span<const std::uint8_t> octets);
};

}  // namespace orvath::cadriciel::plateforme::x11
