#pragma once

// Menus: a screen describes a menu as a `PMenu` value, built anew in every
// frame (its rows, the row to highlight first, an optional pill of quick
// actions, size limits), and hands it to a context menu, a menu button or
// a picker (kit/menu_contextuel.hpp, kit/picker.hpp), which show it and
// fill in its `link`. Each item carries its own action; choosing it runs
// the action, then the menu closes through its link.
//
//   PMenu m;
//   m.item(MenuItem::de("lu", "Marquer comme lu", action_lu));
//   m.separator();
//   MenuItem retirer = MenuItem::de("retirer", "Quitter la communauté", action_quitter);
//   retirer.danger = true;
//   m.item(std::move(retirer));
//
// While a menu shows, its interactive state (`MenuState`: highlight, open
// submenu, pending hover task) is an entity kept in the element state under
// the menu's id: keys move the highlight over the navigable rows (no
// wrap-around), a letter jumps to the next row starting with it (accents
// folded), a shortcut chooses its row; resting 180 ms on a row with a
// submenu opens it, and moving into an open submenu keeps it. The pure
// parts (normalising, the navigation list, keys, type-ahead) are exposed
// for tests. GUI thread only; the theme must be installed.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cadriciel/cadre/app/application.hpp"
#include "cadriciel/cadre/elements/defilement.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "kit/etiquette_de_touche.hpp"
#include "kit/rappels.hpp"
#include "kit/theme.hpp"

namespace orvath::kit {

namespace cadre = cadriciel::cadre;
using cadre::ContexteDeFenetre;
using cadre::ElementBoite;

struct PMenu;

// Closes a whole menu chain (a menu host's closer); run on the GUI thread.
using PCloser = std::shared_ptr<const std::function<void(ContexteDeFenetre&, Application&)>>;
// A callback of a menu's link (back to the parent, keep the parent lit).
using PMenuCallback = PCloser;
// Builds a submenu (or a component's menu) while it shows, with the closer.
using PMenuBuilder = std::shared_ptr<const std::function<PMenu(PCloser, ContexteDeFenetre&, Application&)>>;

template <class F>
PCloser closer(F f) {
  return std::make_shared<const std::function<void(ContexteDeFenetre&, Application&)>>(std::move(f));
}
template <class F>
PMenuBuilder menu_builder(F f) {
  return std::make_shared<const std::function<PMenu(PCloser, ContexteDeFenetre&, Application&)>>(std::move(f));
}

struct MenuItem {
  std::optional<std::string> icon;
  // A keystroke in the binding notation ("ctrl-k"), drawn at the row's end.
  std::optional<std::string> shortcut;
  PClickHandler action;
  PMenuBuilder submenu;
  std::string label;
  std::string id;
  // Present: the row is checkable; true: the check mark shows.
  std::optional<bool> checked;
  // Present: the background is pinned (false: hover fill; true: selection
  // fill) and the row takes no pointer input.
  std::optional<bool> lit;
  bool danger = false;

  static MenuItem de(std::string id, std::string label, PClickHandler action = {}) {
    MenuItem m;
    m.id = std::move(id);
    m.label = std::move(label);
    m.action = std::move(action);
    return m;
  }
};

enum class MenuEntryKind : std::uint8_t { Item = 0, Disabled = 1, Separator = 2, Header = 3, Custom = 4 };

struct MenuEntry {
  MenuEntryKind kind = MenuEntryKind::Separator;
  MenuItem item;       // Item, Disabled
  std::string header;  // Header
  // Custom: the screen's element (built once, moved into the drawing).
  std::shared_ptr<ElementBoite> custom;

  // Only an `Item` with an action or a submenu can be highlighted, reached
  // by keys and chosen.
  bool navigable() const { return kind == MenuEntryKind::Item && (item.action || item.submenu); }
};

// The measured pill and card of a spotlight menu (the host's cell).
struct SpotMeasure {
  std::optional<std::pair<float, float>> pill_size;
  std::optional<std::pair<float, float>> card_size;
};

// What the spotlight context menu hands its menu (kit/menu_contextuel.hpp).
struct SpotPlacement {
  std::shared_ptr<ElementBoite> veil;
  std::shared_ptr<ElementBoite> thing;
  float viewport_w = 0, viewport_h = 0;
  float pill_x = 0, pill_y = 0;
  float card_x = 0, card_y = 0;
  std::uint64_t key = 0;
  std::shared_ptr<SpotMeasure> spot_measure;
  bool closing = false;
};

using PanelPath = std::vector<std::pair<std::uint32_t, cadre::Bornes>>;

struct MenuLink {
  PMenuCallback back;   // submenus only: close this one, focus the parent
  PMenuCallback hover;  // every pointer move over the menu
  PCloser close;        // the whole chain
  std::uint32_t depth = 0;
  std::shared_ptr<PanelPath> panel_path = std::make_shared<PanelPath>();
  std::optional<cadre::IdFocus> focus;
};

struct PMenu {
  std::optional<std::size_t> initial;
  std::vector<MenuEntry> entries;
  std::optional<SpotPlacement> spot_placement;
  std::optional<MenuLink> link;
  std::string id = "p-menu";
  std::shared_ptr<ElementBoite> pill;
  float min_width = 200;
  float max_height = 600;

  PMenu& item(MenuItem i);
  PMenu& disabled(MenuItem i);
  PMenu& separator();
  PMenu& header(std::string texte);
  PMenu& custom(ElementBoite e);

  // The menu drawn (kit/menu.cpp): card, rows, pill, submenus, spotlight.
  ElementBoite element() &&;
};

struct MenuState {
  std::optional<std::size_t> highlight;
  std::optional<std::size_t> open_submenu;
  std::optional<std::size_t> shown_highlight;
  std::optional<std::size_t> previous_highlight;
  std::uint64_t light_key = 0;
  cadre::IdFocus focus = 0;
  cadre::IdFocus submenu_focus = 0;
  cadre::Tache hover_task;
  bool hover_pending = false;
  std::shared_ptr<std::vector<cadre::Bornes>> row_bounds = std::make_shared<std::vector<cadre::Bornes>>();
  std::shared_ptr<cadre::PoigneeDeDefilement> scroll = std::make_shared<cadre::PoigneeDeDefilement>();
  std::uint64_t submenu_generation = 0;
  std::uint64_t change_count = 0;
  bool pointer_highlight = false;
  bool focus_submenu = false;
};

// One entry as the key handler sees it.
struct NavEntry {
  std::optional<PKeystroke> shortcut;
  std::string label;
  PClickHandler action;
  bool has_submenu = false;
  bool navigable = false;
};

// Drops leading, doubled and trailing separators; a header after a
// separator takes its place.
std::vector<MenuEntry> normalize_entries(std::vector<MenuEntry> entries);
// The indices of the navigable entries, in order.
std::vector<std::size_t> navigation_list(const std::vector<MenuEntry>& entries);
std::vector<NavEntry> nav_entries(const std::vector<MenuEntry>& entries);

// Before each drawing: remembers the previous highlight for its fade.
void track_highlight(MenuState& s);

// Folds a letter for type-ahead: lower case, and the French accented
// vowels and ç to their base letter.
char32_t fold_letter(char32_t c);
// The type-ahead letter of a label: its first alphanumeric character,
// folded; none when it has none.
std::optional<char32_t> key_letter(std::string_view label);

// What a key asks of the menu beyond the highlight moves it made itself.
enum class MenuKeyEffect : std::uint8_t { Unhandled, Handled, Activate, Refocus, Back, Close };
struct MenuKeyResult {
  MenuKeyEffect effect = MenuKeyEffect::Unhandled;
  std::size_t index = 0;  // Activate
};
// The keyboard rules: arrows, Home, End, Page keys, Enter and Space,
// Right and Left, Escape, Tab, shortcuts, then type-ahead. Highlight moves
// are made on `s` (and the row is asked into view); the rest is returned.
MenuKeyResult menu_key(MenuState& s, const std::vector<NavEntry>& nav, const cadriciel::plateforme::Frappe& f,
                       bool is_submenu);

// The menu's hover rest before a submenu shows or hides.
inline constexpr std::chrono::milliseconds submenu_delay{180};

}  // namespace orvath::kit
