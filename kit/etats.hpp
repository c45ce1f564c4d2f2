#pragma once

// What a kit control keeps between frames: whether it is pressed, whether
// the pointer is over it, and the value it showed last, each in the
// framework's element state under a child id of the control's id
// ("<id>/p-press", "<id>/p-hover", or the caller's child id).
//
//   auto appui = use_press_state("p-bouton", cx);
//   track_press(*boite, appui.poignee);
//   if (appui.enfonce) ...
//
// Read while the control is laid out (or later in the frame).

#include <cstdint>
#include <memory>
#include <string>

#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/elements/div.hpp"

namespace orvath::kit {

struct EtatDAppui {
  bool enfonce = false;
  std::shared_ptr<bool> poignee;
};
EtatDAppui use_press_state(const std::string& id, cadriciel::cadre::ContexteDeFenetre& cx);
// Pressed on a left press over the box; released on any release, over the
// box or outside it.
void track_press(cadriciel::cadre::Div& boite, std::shared_ptr<bool> poignee);

struct EtatDeSurvol {
  bool survole = false;
  std::shared_ptr<bool> poignee;
};
EtatDeSurvol hover_state(const std::string& id, cadriciel::cadre::ContexteDeFenetre& cx);
// Keeps the flag up to date and asks for a frame when it changes.
void track_hover(cadriciel::cadre::Div& boite, std::shared_ptr<bool> poignee);

// The value shown last and whether it ever changed: made (valeur, false)
// the first time; a different value stores (valeur, true).
struct DerniereValeur {
  std::uint64_t valeur = 0;
  bool changee = false;
};
DerniereValeur last_value_state(const std::string& id, std::uint64_t valeur, cadriciel::cadre::ContexteDeFenetre& cx);

}  // namespace orvath::kit
