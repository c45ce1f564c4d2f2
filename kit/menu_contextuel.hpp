#pragma once

// The two components that open menus for screens. `PContextMenu` wraps any
// element: a right click on it opens its menu at the pointer (again:
// re-anchors it there), and raising `open_request` opens it from the
// program. Its spotlight style dims the window under a veil, lifts a copy
// of the element above it and places the pill above and the card below.
// `PMenuButton` wraps a trigger: a click toggles a menu attached by one of
// its corners. Both keep their state in a menu host under their id.
//
//   PContextMenu c;
//   c.id = "p-conversation-" + id;
//   c.child = std::make_shared<ElementBoite>(std::move(ligne));
//   c.menu = menu_builder([](PCloser, ContexteDeFenetre&, Application&) { PMenu m; ...; return m; });
//   liste->enfant(std::move(c).element());
//
// GUI thread only.

#include <functional>
#include <memory>
#include <optional>

#include "kit/hote_de_menu.hpp"

namespace orvath::kit {

using PThingRenderer = std::shared_ptr<const std::function<ElementBoite(ContexteDeFenetre&, Application&)>>;

struct PSpotStyle {
  PThingRenderer render_thing;
  std::optional<Hsla> color;
  float radius = 0;
  bool trailing = false;
};

struct PContextMenu {
  std::optional<PSpotStyle> spot;
  std::string id;
  std::shared_ptr<ElementBoite> child;
  PMenuBuilder menu;
  std::uint64_t open_request = 0;
  ElementBoite element() &&;
};

struct PMenuButton {
  std::string id;
  std::shared_ptr<ElementBoite> trigger;
  PMenuBuilder menu;
  Corner corner = Corner::TopLeft;
  ElementBoite element() &&;
};

// Where the spotlight's pieces go in a window of (vw, vh) for an element
// at `t` (window pixels).
struct SpotLayout {
  float pill_w = 0, pill_h = 0;
  float card_w = 0, card_h = 0;  // card_h: the height drawn, at most the limit
  float card_limit = 0;
  float thing_w = 0, thing_h = 0;
  float pill_x = 0, pill_y = 0;
  float card_x = 0, card_y = 0;
  float thing_x = 0, thing_y = 0;
  bool cut = false;  // the lifted element is shorter than the element
};
// `pill`: the measured pill, else 300 × 48 when the menu has one; `card`:
// the measured card, else width 200 and the entries' estimate.
SpotLayout spot_layout(float vw, float vh, const cadre::Bornes& t, bool has_pill,
                       std::optional<std::pair<float, float>> pill, std::optional<std::pair<float, float>> card,
                       float estimated_card_height, bool trailing);
// 30 px an item, disabled item or custom row, 9 a separator, 33 a header,
// plus 12.
float estimated_card_height(const std::vector<MenuEntry>& entries);

}  // namespace orvath::kit
