#pragma once

// The mascot performing a reaction: a gumdrop-shaped wisp with a halo, a
// hanging tail, a face and, by kind, hands, hearts, tears, marks or a
// question mark, as a drawing list for one instant. Pure.
//
//   auto d = dessiner_reaction({.temps = 0.5, .intensite = 1, .genre = GenreDeReaction::Rire});

#include "bureau/composants/zerval/reaction/dessin.hpp"
#include "bureau/composants/zerval/reaction/mouvement.hpp"

namespace orvath::composants::zerval::reaction {

DessinDeReaction dessiner_reaction(const ParametresDeReaction& p);

// One eye: white, pupil and glint (both clipped by the white), squashed
// vertically by the blink k down to 8 % of its height.
void dessiner_oeil(DessinDeReaction& d, const Transformation& t, Point centre, double largeur, double hauteur,
                   double pupille, Point regard, double clignement);
// The two cheeks, growing with the amount a.
void dessiner_joues(DessinDeReaction& d, const Transformation& t, double a);

}  // namespace orvath::composants::zerval::reaction
