#pragma once

// The picker: one option out of a short list of texts. In the menu style a
// pill face shows the choice and a caret; a click (or Enter, Space) opens
// a menu of the options under it, and Up and Down change the choice
// without opening it. In the chip style every option is a chip and a click
// chooses it. The screen passes the choice in every frame and gets the new
// index through `on_change`.
//
//   PPicker p("p-langue", {"Français", "English"}, langue);
//   p.label = "Langue";
//   p.on_change = on_change<std::size_t>([](std::size_t i, ContexteDeFenetre&, Application&) { ... });
//
// A disabled picker is drawn at 45 % and reports nothing, in both styles.
// GUI thread only.

#include <optional>
#include <string>
#include <vector>

#include "kit/menu.hpp"

namespace orvath::kit {

struct PPicker {
  std::vector<std::string> options;
  std::string id;
  std::string label;
  std::optional<std::string> description;
  std::size_t selected = 0;
  PChangeHandler<std::size_t> on_change;
  bool chips = false;
  bool disabled = false;
  std::optional<bool> pressed_override;

  PPicker(std::string id_, std::vector<std::string> options_, std::size_t selected_)
      : options(std::move(options_)), id(std::move(id_)), selected(selected_) {}
  ElementBoite element() &&;

  // The menu of the options (the menu style's content).
  PMenu menu() const;
  // The index Up (−1) or Down (+1) gives, clamped; none without options.
  std::optional<std::size_t> stepped(int delta) const;
};

}  // namespace orvath::kit
