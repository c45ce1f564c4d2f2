#pragma once

// The menu host: what a component that opens a menu (context menu, menu
// button, picker) keeps while its menu shows — open or closing, where it
// is anchored, which element had the keyboard focus before, the pending
// close — as an entity found under the component's id. It opens and
// closes the menu (an animated close gives the focus back and ends after
// 170 ms), hands menu content a closer, records the component's bounds
// and draws an ordinary menu in an overlay beside its anchor with its
// entry and exit animations.
//
//   auto hote = host_for_element("p-options", cx);
//   if (hote.lire().open) enveloppe->enfant(host_menu_layer(hote, (*menu)(host_closer(hote.faible()), cx, app),
//                                                           Corner::TopLeft, cx, app));
//
// GUI thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/menu.hpp"

namespace orvath::kit {

// The corner of the menu panel attached to the trigger.
enum class Corner : std::uint8_t { TopLeft, TopRight, BottomLeft, BottomRight };

// What the panel is attached to: the component's bounds (by a corner) or
// a point of the window.
struct HostAnchor {
  bool point = false;
  float x = 0;
  float y = 0;
  static HostAnchor bounds() { return {}; }
  static HostAnchor at(float x, float y) { return {true, x, y}; }
};

struct HostState {
  std::optional<cadre::IdFocus> saved_focus;
  cadre::Tache close_task;
  std::shared_ptr<PanelPath> panel_path = std::make_shared<PanelPath>();
  std::shared_ptr<cadre::Bornes> trigger_bounds = std::make_shared<cadre::Bornes>();
  std::shared_ptr<SpotMeasure> spot_measure = std::make_shared<SpotMeasure>();
  std::uint64_t generation = 0;
  std::uint64_t last_open_request = 0;
  HostAnchor anchor;
  bool open = false;
  bool closing = false;
};
using HostHandle = cadre::Entite<HostState>;

// How long the animated close lasts before the menu goes.
inline constexpr std::chrono::milliseconds host_close_delay{170};

HostHandle host_for_element(const std::string& id, ContexteDeFenetre& cx);
// Opens (or re-anchors) with the focus holder saved.
void host_open_update(HostState& s, HostAnchor anchor, std::optional<cadre::IdFocus> focus);
void open_host(const HostHandle& h, HostAnchor anchor, ContexteDeFenetre& cx, Application& app);
// Starts the exit: gives the focus back and closes after 170 ms; nothing
// when closed or already closing, or when the host is gone.
void close_host_animated(const cadre::EntiteFaible<HostState>& h, ContexteDeFenetre& cx, Application& app);
void close_host_now(HostState& s);
PCloser host_closer(cadre::EntiteFaible<HostState> h);

// An invisible layer over its parent that records the parent's bounds.
ElementBoite bounds_recorder(const HostHandle& h);
// The overlay of an ordinary menu while the host is open (none otherwise).
ElementBoite host_menu_layer(const HostHandle& h, PMenu menu, Corner corner, ContexteDeFenetre& cx, Application& app);

}  // namespace orvath::kit
