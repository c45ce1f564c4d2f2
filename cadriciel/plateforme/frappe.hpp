#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "cadriciel/plateforme/erreur.hpp"

namespace orvath::cadriciel::plateforme {

// Modifier keys held at the time of an input event.
struct Modificateurs {
  bool ctrl = false;
  bool alt = false;
  bool maj = false;    // shift
  bool logo = false;   // the "super" (Windows, command) key
  bool fonction = false;
  friend bool operator==(const Modificateurs&, const Modificateurs&) = default;
  bool aucun() const { return !ctrl && !alt && !maj && !logo && !fonction; }
};

// One keystroke: the modifiers and the key, as the key map names it, plus
// the text the key would insert when it inserts any.
//
// `touche` is a named key ("left", "backspace", "enter", "f5"...) or the
// key's character in lower case ("a", "é", "1", "-"); shift is carried by
// `modificateurs.maj`, never by an upper-case `touche`. `caractere` holds
// the produced text ("A" for shift-a, "é" on a French layout) and is empty
// when ctrl, alt or super take the key for a shortcut.
struct Frappe {
  Modificateurs modificateurs;
  std::string touche;
  std::optional<std::string> caractere;

  // "ctrl-shift-left": modifiers in the fixed order ctrl, alt, shift,
  // super, fn, then the key.
  std::string texte() const;

  // Reads the form written by `texte` ("ctrl-shift-left", "ctrl--",
  // "alt-é"); the modifier words "control", "cmd" and "win" are accepted as
  // well. `caractere` stays empty.
  static std::expected<Frappe, Erreur> analyser(std::string_view texte);

  // Two keystrokes are the same binding when their modifiers and keys agree;
  // the produced text does not count.
  bool meme_touche(const Frappe& autre) const {
    return modificateurs == autre.modificateurs && touche == autre.touche;
  }
};

// True for the names of non-character keys that `Frappe::analyser` accepts.
bool est_touche_nommee(std::string_view nom);

}  // namespace orvath::cadriciel::plateforme
