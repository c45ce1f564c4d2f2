#pragma once

// The colour tools the theme builders and the contrast searches share:
// mixing two colours, sampling the ground, sampling it under every glass;
// and what a glass surface gets from the theme: its fill, its drop shadows
// and the edge it gets when it sits on other glass.
//
//   PGlass verre = PGlass::lifted();
//   Hsla fond = fill_color(verre, app);
//   auto ombres = glass_shadows(verre, app);   // outer shadows, hairline last
//
// Everything reads the theme and returns a new value; nothing is kept.
// GUI thread only (the theme and the glass depth live in the application).

#include <cstdint>
#include <optional>
#include <vector>

#include "cadriciel/cadre/elements/style.hpp"
#include "kit/theme.hpp"

namespace orvath::kit {

using cadriciel::cadre::OmbreDeBoite;

// What lies beneath a colour in a contrast test: sRGB channels as 64-bit
// floats, nominally 0 to 1 and never clamped.
struct Echantillon {
  double r = 0;
  double v = 0;
  double b = 0;
  friend bool operator==(const Echantillon&, const Echantillon&) = default;
};
using Echantillons = std::vector<Echantillon>;

enum class PGlassKind : std::uint8_t { Panel = 0, Lifted = 1, Pane = 2, Inset = 3, Tinted = 4, Nested = 5 };

// One glass surface: a kind, two flag bytes and a tint. `Panel`: first flag
// the thickness (0 thin, 1 regular, other thick), second bare; `Lifted`,
// `Inset`, `Tinted`: first flag bare; `Tinted` takes its colour and opacity
// from the tint. A bare glass has no ground beneath it and no shadow.
struct PGlass {
  PGlassKind kind = PGlassKind::Panel;
  std::uint8_t flag1 = 1;
  std::uint8_t flag2 = 0;
  Hsla tint;

  static PGlass panel(std::uint8_t thickness = 1, bool bare = false) {
    return {PGlassKind::Panel, thickness, static_cast<std::uint8_t>(bare), {}};
  }
  static PGlass lifted(bool bare = false) { return {PGlassKind::Lifted, static_cast<std::uint8_t>(bare), 0, {}}; }
  static PGlass pane() { return {PGlassKind::Pane, 0, 0, {}}; }
  static PGlass inset(bool bare = false) { return {PGlassKind::Inset, static_cast<std::uint8_t>(bare), 0, {}}; }
  static PGlass tinted(Hsla tint, bool bare = false) {
    return {PGlassKind::Tinted, static_cast<std::uint8_t>(bare), 0, tint};
  }
  static PGlass nested() { return {PGlassKind::Nested, 0, 0, {}}; }

  bool bare() const;
  friend bool operator==(const PGlass&, const PGlass&) = default;
};

// The application-wide glass nesting depth: raised by one while a glass
// depth scope lays out, prepares and paints its content (kit/glass.hpp).
// Absent counts as 0.
struct PGlassDepth {
  std::uint32_t valeur = 0;
};
std::uint32_t glass_depth(Application& app);

// The mix of a and b by t clamped to [0, 1]: RGB channels clamped, mixed in
// 32-bit floats, back to HSL; alphas mix linearly.
Hsla mix_hsla(const Hsla& a, const Hsla& b, float t);

// One sample a stop, plus the stop nearest the glow mixed toward the glow.
Echantillons ground_samples(const PGroundSpec& ground);
// Five samples a ground sample: veiled by `veil`, then under thin, regular
// and thick glass and under the light layer.
Echantillons glass_backdrop_samples(const PTheme& theme, float veil);

Hsla fill_color(const PGlass& glass, const PTheme& theme);
Hsla fill_color(const PGlass& glass, Application& app);

// Outer shadows of the glass's kind: two for a `Panel`, one for `Lifted`
// and `Tinted`, none when bare or for the other kinds.
std::vector<OmbreDeBoite> kind_shadows(const PGlass& glass, const PTheme& theme);
std::vector<OmbreDeBoite> kind_shadows(const PGlass& glass, Application& app);

// None, 0 (hairline), 1 or 2; only on a ground of tone `Light`; `depth` is
// the glass nesting depth where the glass is painted.
std::optional<std::uint8_t> glass_edge_style(const PGlass& glass, const PTheme& theme, std::uint32_t depth);
std::optional<std::uint8_t> glass_edge_style(const PGlass& glass, Application& app);

// `kind_shadows`, plus a hairline for edge style 0. Surfaces use this one.
std::vector<OmbreDeBoite> glass_shadows(const PGlass& glass, const PTheme& theme, std::uint32_t depth);
std::vector<OmbreDeBoite> glass_shadows(const PGlass& glass, Application& app);

// A box shadow of an HSLA colour.
OmbreDeBoite ombre(const Hsla& couleur, float x, float y, float flou, float etalement);

}  // namespace orvath::kit
