#pragma once

// The kit's small controls: the toggle row with its switch, the checkbox,
// the slider and the round close button. Each is a value built by the
// caller every frame from its current state; none keeps the value: a
// change is reported through `on_change` and the caller draws again with
// the new value.
//
//   PToggle t("p-sons", "Sons", reglages.sons);
//   t.on_change = on_change<bool>([](bool v, ContexteDeFenetre&, Application& app) { ... });
//   colonne->enfant(std::move(t).element());
//
// What persists lives in the framework's element state under the control's
// id: the press state ("<id>/p-press"), the springs of the switch
// ("p-switch-ground", "p-knob-slide", "p-knob-white") and of the check mark
// ("p-check-pop"), the slider's rail bounds. Each control sits under its own
// id. Live controls are tab stops; the slider takes the arrow keys, the
// others Enter and Space. GUI thread only; the theme must be installed.

#include <functional>
#include <optional>
#include <string>

#include "cadriciel/cadre/elements/animation.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "kit/rappels.hpp"
#include "kit/theme.hpp"

namespace orvath::kit {

// The kit's standard spring (0.28 s, critically damped) and pop spring
// (0.4 s, damping fraction 0.7); rest threshold 0.001.
inline constexpr cadriciel::cadre::Ressort ressort_standard{503.5512f, 44.8799f, 1.0f};
inline constexpr cadriciel::cadre::Ressort ressort_bond{246.7401f, 21.9911f, 1.0f};

// A full-width row: label (and an optional second line) on the left, a
// switch on the right; a click anywhere on the row flips the value.
struct PToggle {
  std::string id;
  std::string label;
  std::optional<std::string> description;
  bool on = false;
  bool disabled = false;
  // A parent drives the row: it handles clicks and gives the pressed look.
  std::optional<bool> pressed_override;
  PChangeHandler<bool> on_change;

  PToggle(std::string id_, std::string label_, bool on_) : id(std::move(id_)), label(std::move(label_)), on(on_) {}
  cadriciel::cadre::ElementBoite element() &&;
};

// A 16 px box with a check mark, then a label.
struct PCheckbox {
  PChangeHandler<bool> on_change;
  std::string label;
  std::string id;
  // Present (whatever its value): a parent handles interaction.
  std::optional<bool> controlled;
  bool checked = false;
  bool disabled = false;

  PCheckbox(std::string id_, std::string label_, bool checked_)
      : label(std::move(label_)), id(std::move(id_)), checked(checked_) {}
  cadriciel::cadre::ElementBoite element() &&;
};

// A horizontal slider over [minimum, maximum].
struct PSlider {
  std::optional<double> step;
  std::string id;
  std::string label;
  double value = 0;
  double minimum = 0;
  double maximum = 1;
  std::shared_ptr<const std::function<std::string(double)>> value_text;
  PChangeHandler<double> on_change;
  bool disabled = false;
  // The caller drives the knob's look (true: pressed, false: hovered) and
  // the slider installs no handlers.
  std::optional<bool> pressed_override;

  PSlider(std::string id_, std::string label_, double value_, double minimum_, double maximum_)
      : id(std::move(id_)), label(std::move(label_)), value(value_), minimum(minimum_), maximum(maximum_) {}
  cadriciel::cadre::ElementBoite element() &&;

  // Where the value stands on the rail, 0 to 1 (0 for an empty range).
  double position() const;
  // The step of the arrow keys and of the accessibility actions.
  double key_step() const;
  // A value clamped into the range, snapped to the step when given.
  double snapped(double v) const;
  // The value for a pointer at `x` on a rail starting at `gauche`, that
  // wide, snapped and clamped.
  double value_at(double x, double gauche, double largeur) const;
  // What the value reads as: the caller's text, else the percentage.
  std::string text_of_value() const;
};

// The round close control: a 28 px circle with the icon "x-bold" and a
// tooltip naming the action and the Escape key.
struct PCloseButton {
  PClickHandler on_click;
  std::string label;
  std::string id;
  std::optional<bool> pressed_override;
  bool solid = false;

  PCloseButton(std::string id_, std::string label_) : label(std::move(label_)), id(std::move(id_)) {}
  cadriciel::cadre::ElementBoite element() &&;
};

// The text of a close button's tooltip: the label and " (Esc)".
std::string close_tooltip_text(const std::string& label);

}  // namespace orvath::kit
