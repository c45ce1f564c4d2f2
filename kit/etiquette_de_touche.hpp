#pragma once

// Keyboard shortcuts as a French user reads them. A shortcut in the
// program's binding notation (modifier words and a key joined by "-") reads
// as its modifiers in a fixed order, then the key, joined by " + ":
//
//   keystroke_label("ctrl-shift-k")   // "Ctrl + Maj + K"
//   keystroke_label("hyper-k")        // "hyper-k": not a keystroke, unchanged

#include <optional>
#include <string>
#include <string_view>

namespace orvath::kit {

struct PKeystroke {
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool platform = false;
  std::string key;  // lower case
  friend bool operator==(const PKeystroke&, const PKeystroke&) = default;
};

// Modifier words "ctrl", "control", "secondary", "alt", "option", "shift",
// "cmd", "win", "super", "platform" (exact, lower case), then a key that is
// not empty; none for anything else.
std::optional<PKeystroke> parse_keystroke(std::string_view texte);

std::string keystroke_label(std::string_view texte);

}  // namespace orvath::kit
