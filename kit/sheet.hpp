#pragma once

// The title bar at the top of a sheet: an optional round back button, a
// large condensed heading (two lines at most) over a smaller subtitle, and
// the kit's close button (glass, its tooltip the close label with
// " (Esc)"). It keeps nothing; the sheet passes its texts and callbacks
// every frame.
//
//   PSheetTitle t{"Nouveau salon", "Dans « Amis »", "Fermer"};
//   t.on_close = on_click([](const Clic&, ContexteDeFenetre&, Application& app) { ... });
//   feuille->enfant(std::move(t).element());

#include <string>

#include "cadriciel/cadre/elements/div.hpp"
#include "kit/rappels.hpp"

namespace orvath::kit {

// The back button's accessible name.
inline constexpr const char* nom_retour = "Retour";

struct PSheetTitle {
  std::string title;
  std::string subtitle;
  std::string close_label;
  PClickHandler on_back;
  PClickHandler on_close;

  cadriciel::cadre::ElementBoite element() &&;
};

}  // namespace orvath::kit
