#pragma once

// The kit's bars and navigation entries: the window header (a title bar
// that moves, minimises, maximises and closes the window when the program
// draws its frame, or a plain header inside a window), the row of text
// tabs with its sliding underline, the rail item (icon, caption, unread
// badge) and the sidebar row (icon, label cut with "…", trailing text,
// dot).
//
//   PNavTabs onglets("p-onglets", {"Messages", "Fichiers"}, page);
//   onglets.on_select = on_change<std::size_t>([](std::size_t i, ContexteDeFenetre&, Application&) { ... });
//
// The header's move-pending flag, the tabs' measured places and the hover
// springs live in the framework's element state under each value's id.
// The main window's title strip draws this header, not a copy. GUI thread
// only; the theme must be installed.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cadriciel/cadre/elements/div.hpp"
#include "kit/rappels.hpp"
#include "kit/theme.hpp"

namespace orvath::kit {

struct PWindowHeader {
  std::vector<cadriciel::cadre::ElementBoite> trailing;
  std::string title;
  std::optional<std::string> subtitle;
  std::optional<std::string> icon;
  float leading_padding = 14;
  float corner_radius = 0;
  float top_corner_radius = 0;
  // Drag to move the window; trailing elements grouped.
  bool title_bar = false;
  // Minimise, maximise and close (title-bar mode, client-side frame only).
  bool window_buttons = false;
  bool elevated = false;

  explicit PWindowHeader(std::string title_) : title(std::move(title_)) {}
  cadriciel::cadre::ElementBoite element() &&;
};

// The window buttons' accessible names (and tooltips).
inline constexpr const char* nom_reduire = "Réduire";
inline constexpr const char* nom_agrandir = "Agrandir";
inline constexpr const char* nom_fermer = "Fermer";

struct PNavTabs {
  std::vector<std::string> tabs;
  std::string id;
  std::size_t selected = 0;
  PChangeHandler<std::size_t> on_select;
  bool bordered = false;

  PNavTabs(std::string id_, std::vector<std::string> tabs_, std::size_t selected_)
      : tabs(std::move(tabs_)), id(std::move(id_)), selected(selected_) {}
  cadriciel::cadre::ElementBoite element() &&;
};

struct PRailItem {
  PClickHandler on_click;
  std::string icon;
  std::uint64_t count = 0;
  std::string label;
  std::string id;
  std::optional<bool> driven;
  bool selected = false;
  bool lined = false;

  PRailItem(std::string id_, std::string icon_, std::string label_)
      : icon(std::move(icon_)), label(std::move(label_)), id(std::move(id_)) {}
  cadriciel::cadre::ElementBoite element() &&;
  // The label, and ", <count>" when there are unread items.
  std::string accessible_name() const;
};

struct PSidebarRow {
  PClickHandler on_click;
  std::string icon;
  std::optional<std::string> trailing;
  std::string label;
  std::string id;
  std::optional<bool> driven;
  bool selected = false;
  bool dot = false;

  PSidebarRow(std::string id_, std::string icon_, std::string label_)
      : icon(std::move(icon_)), label(std::move(label_)), id(std::move(id_)) {}
  cadriciel::cadre::ElementBoite element() &&;
};

}  // namespace orvath::kit
