#pragma once

// One choice in a list of choices: a pill row with its label and, for the
// selected one, a check mark at its end. It keeps nothing.
//
//   liste->enfant(ligne_d_option({texte, coche, survol}, "option-" + id, nom, id == choisi, action));

#include <string>

#include "cadriciel/cadre/elements/div.hpp"
#include "cadriciel/cadre/scene/hsla.hpp"
#include "kit/rappels.hpp"

namespace orvath::composants {

struct CouleursDOption {
  cadriciel::cadre::Hsla libelle;
  cadriciel::cadre::Hsla coche;
  cadriciel::cadre::Hsla survol;
};

std::unique_ptr<cadriciel::cadre::Div> ligne_d_option(const CouleursDOption& couleurs, std::string identifiant,
                                                      std::string libelle, bool choisi, kit::PClickHandler action);

// The incoming bubble's base: corners of 14 px, the theme's incoming fill
// and panel text colour, a soft outer shadow and a 1 px inner line on top.
std::unique_ptr<cadriciel::cadre::Div> bulle_entrante(cadriciel::cadre::Application& app);

}  // namespace orvath::composants
