#pragma once

// The kit's theme: one record installed once as an application global and
// read by every component and screen through `PTheme::global`. It holds
// the whole palette as ready colours, the ground painted behind all glass,
// the opacities of the glass layers and a few user switches.
//
//   install_theme(app);                      // at start, before any window
//   const PTheme& t = PTheme::global(app);   // in a render
//   Hsla encre = t.palette.ink;
//
// The theme is replaced whole when the appearance, the ground or the accent
// changes (`from_ground`, `apply_accent`, theme/appearance code); only
// `reduced_motion` is switched in place. It lives on the GUI thread only.
// Which field serves which role of the screens is kit/roles.hpp.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cadriciel/cadre/app/application.hpp"
#include "cadriciel/cadre/scene/couleur.hpp"
#include "cadriciel/cadre/scene/hsla.hpp"

namespace orvath::kit {

using cadriciel::cadre::Application;
using cadriciel::cadre::Couleur;
using cadriciel::cadre::Hsla;

// How strongly the glass, lights, rims and shadows show on a ground.
enum class PGroundTone : std::uint8_t { Light = 0, Dark = 1, Vivid = 2 };

// The ground painted behind all glass: a gradient of evenly spaced stops
// with a soft glow, under a veil of the base colour.
struct PGroundSpec {
  Couleur glow;
  float glow_center[2] = {0, 0};  // fractions of the painted area
  float glow_radius = 0;           // a fraction of the longer side
  float glow_strength = 0;
  Couleur base;
  std::string name;
  std::vector<Couleur> stops;  // at least one
  float angle = 0;             // degrees, as CSS linear gradients
  std::optional<Couleur> ink;
  std::optional<Couleur> shadow;
  PGroundTone tone = PGroundTone::Light;
  bool dark = false;
  friend bool operator==(const PGroundSpec&, const PGroundSpec&) = default;
};

// The user's accent with its derived colours (RGBA, alpha 1).
struct PCustomAccent {
  Couleur tint;
  Couleur text;       // the tint pushed toward the ink until it reads
  Couleur on_accent;  // white or #10151C
  float soft_alpha = 0;
  friend bool operator==(const PCustomAccent&, const PCustomAccent&) = default;
};

struct PRims {
  Hsla top;
  Hsla bottom;
  Hsla sheen;
  friend bool operator==(const PRims&, const PRims&) = default;
};

struct PControlColors {
  Hsla fill;
  Hsla text;
  Hsla text_secondary;
  Hsla text_tertiary;
  Hsla border;
  Hsla border_soft;
  Hsla wash;
  Hsla hover;
  Hsla pressed;
  friend bool operator==(const PControlColors&, const PControlColors&) = default;
};

// The 58 palette colours (the two rim sets count three each).
struct PPalette {
  Hsla background;
  Hsla surface;
  Hsla surface_sunken;
  Hsla hover;
  Hsla pressed;
  Hsla track;
  Hsla outline;
  Hsla divider;
  Hsla rim_light;
  Hsla shade_strong;
  Hsla shade;
  Hsla rim_light_soft;
  Hsla scrim;
  Hsla text;
  Hsla text_secondary;
  Hsla text_tertiary;
  Hsla primary;
  Hsla primary_pressed;
  Hsla on_primary;
  Hsla accent;
  Hsla accent_strong;
  Hsla success;
  Hsla warning;
  Hsla danger;
  Hsla info;
  Hsla on_status;
  Hsla success_deep;
  Hsla warning_deep;
  Hsla danger_deep;
  Hsla info_deep;
  Hsla success_text;
  Hsla warning_text;
  Hsla danger_text;
  Hsla info_text;
  Hsla accent_soft;
  Hsla ink_faint;
  Hsla ink;
  Hsla ink_secondary;
  Hsla ink_tertiary;
  Hsla veil_color;
  Hsla glass_thin;
  Hsla glass_regular;
  Hsla glass_thick;
  Hsla light_color;
  Hsla white_wash_1;
  Hsla white_wash_2;
  Hsla white_wash_3;
  Hsla white_wash_4;
  PRims panel_rims;
  PRims control_rims;
  Hsla shadow_far;
  Hsla shadow_near;
  Hsla shadow_mid;
  Hsla thin_rim;
  friend bool operator==(const PPalette&, const PPalette&) = default;
};

struct PTheme {
  std::optional<PCustomAccent> custom_accent;
  PGroundSpec ground;
  PPalette palette;
  PControlColors night;
  PControlColors glass_ink;
  Couleur ink_rgba;
  Couleur shadow_rgba;
  float veil = 0;
  float secondary_alpha = 0;
  float tertiary_alpha = 0;
  float light = 0;
  bool dark = false;
  bool custom_ground = false;
  bool reduced_motion = false;
  bool opaque = false;
  bool flat_mode = false;
  friend bool operator==(const PTheme&, const PTheme&) = default;

  // The installed theme. Reading it before `install_theme` is a
  // programming error that stops the program, naming the type.
  static const PTheme& global(Application& app);
  // The light (false) or dark (true) palette, exactly as built in.
  static PTheme built_in(bool dark);
  // A whole theme fitted to a user's ground: veil, text opacities and light
  // strength searched so that the ink reads on every part of it.
  static PTheme from_ground(const PGroundSpec& ground);
};

// The built-in grounds.
PGroundSpec sol_clair();
PGroundSpec sol_sombre();

// Sets (tint present) or clears the theme's custom accent and updates
// `primary`, `primary_pressed`, `on_primary`, `accent`, `accent_strong` and
// `accent_soft`; nothing else changes.
PTheme apply_accent(PTheme theme, const std::optional<Couleur>& tint);

// What the ink fit of a ground found (part of `from_ground`, kept apart for
// the tests and the benchmark).
struct AjustementDEncre {
  Couleur encre;
  float voile = 0;
  float secondaire = 0;
  float tertiaire = 0;
  float lumiere = 0;
  friend bool operator==(const AjustementDEncre&, const AjustementDEncre&) = default;
};
AjustementDEncre ajuster_l_encre(const PGroundSpec& ground);
// The shadow colour of a ground: its own, or its darkest stop at 0.3.
Couleur couleur_d_ombre(const PGroundSpec& ground);

// Registers the kit's embedded fonts, installs the light theme and the
// text input's key bindings. Called once at start, before the first
// window opens. A refused font batch stops the program.
void install_theme(Application& app);

// Replaces the installed theme: observers are told, then every window is
// asked to redraw.
void remplacer_le_theme(Application& app, PTheme theme);

}  // namespace orvath::kit
