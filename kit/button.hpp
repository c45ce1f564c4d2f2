#pragma once

// The kit's push button, in two forms: a pill of frosted glass chosen by
// the button's kind (the default), or a solid pill with thin relief layers
// and a drop shadow. A screen builds a value every frame and adds it:
//
//   PButton ok("p-ok", "Valider", PButtonKind::Primary);
//   ok.on_click = on_click([](const Clic&, ContexteDeFenetre&, Application& app) { ... });
//   ligne->enfant(std::move(ok).element());
//
// What outlives a frame lives in the framework's element state under the
// button's id: the pressed flag ("<id>/p-press"), the hovered flag
// ("<id>/p-hover") and the springs of the glass layer and of the solid
// fill. A live button is a tab stop; Enter and Space click it. GUI thread
// only; the theme must be installed.

#include <cstdint>
#include <optional>
#include <string>

#include "cadriciel/cadre/elements/animation.hpp"
#include "cadriciel/cadre/elements/div.hpp"
#include "kit/rappels.hpp"
#include "kit/theme.hpp"

namespace orvath::kit {

// The stored value is the variant's number. Screens that number button
// styles 0 accent, 1 neutral, 2 quiet and 3 further mean `Accent`,
// `Secondary`, `Plain` and `Subtle`.
enum class PButtonKind : std::uint8_t { Primary = 0, Secondary = 1, Plain = 2, Danger = 3, Subtle = 4, Accent = 5 };
enum class PButtonLook : std::uint8_t { Hovered = 0, Pressed = 1 };

struct PButton {
  std::optional<std::string> icon;
  PClickHandler on_click;
  std::string label;
  std::string id;
  PButtonKind kind = PButtonKind::Secondary;
  std::optional<PButtonLook> fixed_look;
  bool compact = false;
  bool destructive = false;
  bool disabled = false;
  bool full_width = false;
  bool solid = false;

  PButton(std::string id_, std::string label_, PButtonKind kind_ = PButtonKind::Secondary)
      : label(std::move(label_)), id(std::move(id_)), kind(kind_) {}

  // The button's element (built when the frame lays it out).
  cadriciel::cadre::ElementBoite element() &&;
};

// The relief of solid controls: which hover group drives it, the fixed
// look, and whether it reacts (no fixed look, enabled).
struct PReliefGroup {
  std::string groupe;
  std::optional<PButtonLook> fixed_look;
  bool interactive = true;
  bool disabled = false;
};

// Appends the five relief layers ("p-layer", 1 … 5) to the element and sets
// its drop shadow. `dark_fill` for dark fills (primary, danger, accent).
std::unique_ptr<cadriciel::cadre::Div> relief_layers(std::unique_ptr<cadriciel::cadre::Div> element, bool dark_fill,
                                                     const PReliefGroup& groupe, Application& app, float rayon);
// Gives a prepared layer its id and its rest, hover and pressed opacities.
std::unique_ptr<cadriciel::cadre::Div> relief_layer(const PReliefGroup& groupe, int n,
                                                    std::unique_ptr<cadriciel::cadre::Div> couche, float repos,
                                                    float survol, float enfonce);

// The glass form's spring (response 0.4 s, damping fraction 0.7) and the
// solid fill's (0.28 s, critically damped), rest threshold 0.001.
inline constexpr cadriciel::cadre::Ressort ressort_du_verre{246.74f, 21.99f, 1.0f};
inline constexpr cadriciel::cadre::Ressort ressort_du_fond{503.55f, 44.88f, 1.0f};

}  // namespace orvath::kit
