#pragma once

// The mascot's six reactions: their kinds, play times and the motion of the
// body for each as a pure function of time (a `Pose`), with the small easing
// curves every reaction shares. Nothing here draws or keeps state.
//
//   auto p = pose_de_reaction(GenreDeReaction::Aimer, 0.43, 1, 0);  // top of the hop

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace orvath::composants::zerval::reaction {

// An 8-bit value; any value above 5 moves and draws like `Adorer`.
enum class GenreDeReaction : std::uint8_t {
  Adorer = 0,
  Aimer = 1,
  NePasAimer = 2,
  Rire = 3,
  Souligner = 4,
  Questionner = 5,
};

// "Adorer", "Aimer", "NePasAimer" ...: the variant's name, used in keys.
std::string_view nom_de_genre(GenreDeReaction g);
// "Adorer", "Aimer", "Ne pas aimer" ...: the label shown.
std::string_view libelle_de_genre(GenreDeReaction g);
// Seconds: 3.0, 1.9, 2.0, 1.7, 1.9, 2.8.
double duree_de_genre(GenreDeReaction g);

struct ParametresDeReaction {
  double temps = 0;      // seconds since the start
  double intensite = 0;  // 0 the figure at rest, 1 full motion
  double phase = 0;      // per-element offset of the slow cycles
  double echelle = 1;    // uniform scale about (50, 54)
  GenreDeReaction genre = GenreDeReaction::Adorer;
};

struct Pose {
  double decalage_x = 0, decalage_y = 0;  // figure units, y downwards
  double rotation = 0;                    // degrees, clockwise
  double echelle_x = 1, echelle_y = 1;    // about the body's base
  double saut = 0;                        // height of the current hop, 0..1
  double rebond = 0;                      // damped landing oscillation
};

Pose pose_de_reaction(GenreDeReaction genre, double t, double b, double phase);

// Smoothstep of x clamped to 0..1.
double adoucir(double x);
// A pulse over 0..1: up in the first 0.3, down over the rest.
double impulsion(double p);
// Ease-out with overshoot to about 1.1, p clamped to 0..1.
double depassement(double p);
// The remainder of t by p, in 0..p.
double modulo(double t, double p);
// (the two beats together, the second beat).
std::pair<double, double> battement_de_coeur(double t);
// One blink of 0.18 s every 3.2 + 0.8·phase seconds.
double clignement(double t, double phase);

}  // namespace orvath::composants::zerval::reaction
