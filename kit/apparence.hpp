#pragma once

// The theme follows the desktop's light or dark appearance: when a window
// opens and whenever its appearance changes, the theme is rebuilt from the
// matching palette, keeping what the user chose (a custom ground, a custom
// accent, and the reduced-motion, opaque and flat-mode flags); the global
// is replaced and every window asked to redraw.
//
//   follow_window_appearance(fenetre, app);   // windows whose theme nothing else decides
//   set_reduced_motion(true, app);

#include "cadriciel/cadre/app/fenetre_du_cadre.hpp"
#include "kit/theme.hpp"

namespace orvath::kit {

// Rebuilds now for the window's appearance (dark and vibrant dark count as
// dark) and on each of its changes.
void follow_window_appearance(cadriciel::cadre::FenetreDuCadre& fenetre, Application& app);

// The theme for dark or light, from the kept ground when the current one
// was built from a ground, with the kept accent and flags.
void rebuild_theme(bool dark, Application& app);

// Changes only the flag; nothing at all when it already has that value.
void set_reduced_motion(bool reduit, Application& app);

// The three user flags of `depuis` copied into `vers`.
void garder_les_reglages(const PTheme& depuis, PTheme& vers);

}  // namespace orvath::kit
