#pragma once

// The birth of one particle of an appearance effect: placed by its emitter's
// zone (or at a given point), with direction, speed, lifetime, size, angle,
// spin and phase drawn from the simulation's SplitMix64 state, in a fixed
// order, so that a seed always gives the same particles.
//
//   SimulationDEffet s{.definition = effet, .largeur = 112, .hauteur = 180, .alea = graine};
//   faire_naitre(s, 0, std::nullopt);

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "bureau/apparence/effet/definition.hpp"

namespace orvath::apparence::effet {

struct ParticuleDEffet {
  std::size_t emetteur = 0;
  double x = 0, y = 0;
  double vx = 0, vy = 0;  // units per second
  double age = 0, vie = 0;
  double taille = 0;      // base size
  double angle = 0;       // degrees
  double toupie = 0;      // degrees per second
  double phase = 0;       // radians
};

struct SimulationDEffet {
  std::vector<ParticuleDEffet> particules = {};
  std::vector<double> accumulateurs = {};
  std::shared_ptr<const DefinitionDEffet> definition;
  double largeur = 0, hauteur = 0;       // area in effect units
  double centre_x = 0, centre_y = 0;     // spawn centre
  double ecoule = 0;
  double accumulateur_de_pas = 0;
  std::uint64_t alea = 0;                // SplitMix64 state
};

// One SplitMix64 draw: a real in [0, 1).
double tirer(std::uint64_t& etat);

// Appends one particle of emitter i (below the number of emitters), or
// nothing, without drawing, when the simulation already holds "max".
void faire_naitre(SimulationDEffet& s, std::size_t i, std::optional<std::pair<double, double>> position);

}  // namespace orvath::apparence::effet
