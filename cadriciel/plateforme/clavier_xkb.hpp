#pragma once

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

namespace orvath::cadriciel::plateforme {

// A keyboard through xkbcommon, whatever the window system that hands the
// keymap: turns key codes (xkb's, evdev + 8) into keystrokes with the
// current layout. Dead keys and compose sequences go through the compose
// table of the user's locale (LC_ALL, LC_CTYPE, LANG, else "C"): the dead
// circumflex then "e" types "ê"; the keys of a sequence under way type
// nothing, and a key that cannot continue it is dropped with it.
class ClavierXkb {
 public:
  static std::expected<ClavierXkb, Erreur> creer();
  ClavierXkb(ClavierXkb&&) noexcept;
  ClavierXkb& operator=(ClavierXkb&&) noexcept;
  ~ClavierXkb();

  xkb_context* contexte() const { return contexte_; }
  bool a_une_carte() const { return etat_ != nullptr; }
  // Takes a new keymap and its state (both owned from then on).
  void remplacer_carte(xkb_keymap* carte, xkb_state* etat);
  // Sets the modifier and layout state the window system reports; true
  // when the effective modifiers changed.
  bool mettre_a_jour(std::uint32_t deposes, std::uint32_t verrouilles_temporairement, std::uint32_t verrouilles,
                     std::uint32_t groupe_depose, std::uint32_t groupe_temporaire, std::uint32_t groupe_verrouille);

  // The keystroke of a pressed key, or none for a modifier key, a key
  // with no symbol or a key that a compose sequence took.
  std::optional<Frappe> frappe_enfoncee(std::uint32_t code);
  // The keystroke of a released key (compose sequences do not see it).
  std::optional<Frappe> frappe(std::uint32_t code) const;
  Modificateurs modificateurs() const;
  // True when the keymap says the key repeats while held.
  bool se_repete(std::uint32_t code) const;

  // Auto-repeat: true when the key was already down.
  bool enfoncer(std::uint32_t code) { return !enfoncees_.insert(code).second; }
  void relacher(std::uint32_t code) { enfoncees_.erase(code); }
  // The window lost the keyboard: keys and a sequence under way are
  // forgotten.
  void tout_relacher();
  // A compose table was found for the locale.
  bool compose() const { return composition_ != nullptr; }

 private:
  ClavierXkb() = default;

  xkb_context* contexte_ = nullptr;
  xkb_keymap* carte_ = nullptr;
  xkb_state* etat_ = nullptr;
  xkb_compose_table* table_de_composition_ = nullptr;
  xkb_compose_state* composition_ = nullptr;
  std::set<std::uint32_t> enfoncees_;
};

}  // namespace orvath::cadriciel::plateforme
