#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <utility>

#include "cadriciel/plateforme/clavier_xkb.hpp"
#include "cadriciel/plateforme/erreur.hpp"
#include "cadriciel/plateforme/frappe.hpp"

namespace orvath::cadriciel::plateforme::x11 {

// The core keyboard through XKB: turns key codes into keystrokes with the
// current layout (through `ClavierXkb`, its dead keys and compose table).
// The keymap is rebuilt whenever the server announces a new map or
// keyboard (a layout switched with setxkbmap, a key remapped for a moment
// by an input tool); without that a key of the new layout would arrive as
// no symbol at all.
class ClavierX11 {
 public:
  static std::expected<ClavierX11, Erreur> ouvrir(xcb_connection_t* connexion);

  // The first event number of the XKB extension on this connection.
  std::uint8_t premier_evenement() const { return premier_evenement_; }

  // Handles an XKB event; returns true when the effective modifiers changed.
  bool traiter_evenement(const xcb_generic_event_t* evenement);

  // The keystroke of a pressed key, or none for a modifier key, a key
  // with no symbol or a key that a compose sequence took.
  std::optional<Frappe> frappe_enfoncee(xcb_keycode_t code) { return xkb_.frappe_enfoncee(code); }
  // The keystroke of a released key (compose sequences do not see it).
  std::optional<Frappe> frappe(xcb_keycode_t code) const { return xkb_.frappe(code); }
  Modificateurs modificateurs() const { return xkb_.modificateurs(); }

  // Auto-repeat: true when the key was already down.
  bool enfoncer(xcb_keycode_t code) { return xkb_.enfoncer(code); }
  void relacher(xcb_keycode_t code) { xkb_.relacher(code); }
  // The window lost the keyboard: keys and a sequence under way are
  // forgotten.
  void tout_relacher() { xkb_.tout_relacher(); }
  // A compose table was found for the locale.
  bool compose() const { return xkb_.compose(); }

  std::uint32_t reconstructions() const { return reconstructions_; }

 private:
  explicit ClavierX11(ClavierXkb xkb) : xkb_(std::move(xkb)) {}
  std::expected<void, Erreur> reconstruire();

  xcb_connection_t* connexion_ = nullptr;
  std::int32_t peripherique_ = -1;
  std::uint8_t premier_evenement_ = 0;
  ClavierXkb xkb_;
  std::uint32_t reconstructions_ = 0;
};

}  // namespace orvath::cadriciel::plateforme::x11
