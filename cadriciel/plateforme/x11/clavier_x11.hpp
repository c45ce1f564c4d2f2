#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <set>

#include "cadriciel/plateforme/erreur.hpp"
#include "cadriciel/plateforme/frappe.hpp"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

namespace orvath::cadriciel::plateforme::x11 {

// The core keyboard through XKB: turns key codes into keystrokes with the
// current layout. The keymap is rebuilt whenever the server announces a new
// map or keyboard (a layout switched with setxkbmap, a key remapped for a
// moment by an input tool); without that a key of the new layout would
// arrive as no symbol at all. Dead keys and compose sequences go through
// the compose table of the user's locale (LC_ALL, LC_CTYPE, LANG, else
// "C"): the dead circumflex then "e" types "ê"; the keys of a sequence
// under way type nothing, and a key that cannot continue it is dropped
// with it.
class ClavierX11 {
 public:
  static std::expected<ClavierX11, Erreur> ouvrir(xcb_connection_t* connexion);
  ClavierX11(ClavierX11&&) noexcept;
  ClavierX11& operator=(ClavierX11&&) noexcept;
  ~ClavierX11();

  // The first event number of the XKB extension on this connection.
  std::uint8_t premier_evenement() const { return premier_evenement_; }

  // Handles an XKB event; returns true when the effective modifiers changed.
  bool traiter_evenement(const xcb_generic_event_t* evenement);

  // The keystroke of a pressed key, or none for a modifier key, a key
  // with no symbol or a key that a compose sequence took.
  std::optional<Frappe> frappe_enfoncee(xcb_keycode_t code);
  // The keystroke of a released key (compose sequences do not see it).
  std::optional<Frappe> frappe(xcb_keycode_t code) const;
  Modificateurs modificateurs() const;

  // Auto-repeat: true when the key was already down.
  bool enfoncer(xcb_keycode_t code) { return !enfoncees_.insert(code).second; }
  void relacher(xcb_keycode_t code) { enfoncees_.erase(code); }
  // The window lost the keyboard: keys and a sequence under way are
  // forgotten.
  void tout_relacher();
  // A compose table was found for the locale.
  bool compose() const { return composition_ != nullptr; }

  std::uint32_t reconstructions() const { return reconstructions_; }

 private:
  ClavierX11() = default;
  std::expected<void, Erreur> reconstruire();

  xcb_connection_t* connexion_ = nullptr;
  std::int32_t peripherique_ = -1;
  std::uint8_t premier_evenement_ = 0;
  xkb_context* contexte_ = nullptr;
  xkb_keymap* carte_ = nullptr;
  xkb_state* etat_ = nullptr;
  xkb_compose_table* table_de_composition_ = nullptr;
  xkb_compose_state* composition_ = nullptr;
  std::set<xcb_keycode_t> enfoncees_;
  std::uint32_t reconstructions_ = 0;
};

}  // namespace orvath::cadriciel::plateforme::x11
