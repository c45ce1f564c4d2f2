#pragma once

// What puts a text input on a screen. `PFieldFrame` draws the frame around
// it (a rounded ground, the focus border, the hover tint, the read-only
// look) and focuses the input on a click anywhere in it; its bare form only
// holds the input. `PTextField` adds a small label above a framed field.
// Both are built anew at every render from the screen's entity:
//
//   racine->enfant(PTextField("Adresse", adresse).element());
//   racine->enfant(PFieldFrame(recherche, /*bare=*/false, /*tinted=*/true).element());
//
// They keep nothing: focus, text, read-only state and label live in the
// entity.

#include <string>

#include "cadriciel/cadre/elements/element.hpp"
#include "kit/text_input.hpp"

namespace orvath::kit {

struct PFieldFrame {
  cadre::Entite<PTextInput> input;
  bool bare = false;    // no ground, border or hover tint
  bool tinted = false;  // the tint shows when not hovered too

  PFieldFrame(cadre::Entite<PTextInput> i, bool b = false, bool t = false) : input(std::move(i)), bare(b), tinted(t) {}
  cadre::ElementBoite element() const;
};

struct PTextField {
  std::string label;
  cadre::Entite<PTextInput> input;

  PTextField(std::string l, cadre::Entite<PTextInput> i) : label(std::move(l)), input(std::move(i)) {}
  cadre::ElementBoite element() const;
};

}  // namespace orvath::kit
