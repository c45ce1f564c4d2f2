#pragma once

// Motion: damped springs, timed animations made of steps, and the elements
// that play them against the frame's time (`ContexteDeFenetre::instant`,
// the platform loop's clock, which tests drive).
//
//   // A one-shot fade keyed by ("entree", 3): a new integer replays it.
//   auto e = anime({"entree", 3}, {EtapeDAnimation{250ms, sortie_cubique}}, std::move(enfant),
//                  [](std::size_t, float t) { return EffetDAnimation{.opacite = t}; });
//
//   // A value that follows its target with a spring, frame after frame.
//   float x = suivre_avec_ressort(cx, "p-bouton", cible, Ressort::standard());
//
// Everything runs on the GUI thread, in the frame's painting.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cadriciel/cadre/elements/element.hpp"

namespace orvath::cadriciel::cadre {

using Assouplissement = float (*)(float);

// Progress curves from [0, 1] to [0, 1].
float lineaire(float t);
// 1 − (1 − u)³ with u = t clamped to [0, 1].
float sortie_cubique(float t);
// 2t² below one half, else 1 − (2 − 2t)²/2 (not clamped).
float entree_sortie_quadratique(float t);

// A damped spring of a mass, moving from 0 to rest at 1 (or from any
// position and speed toward a target).
struct Ressort {
  float raideur = 0;
  float amortissement = 0;
  float masse = 1;

  // The kit's two springs: the standard one (response 0.28 s, critically
  // damped) and the pop (response 0.4 s, damping fraction 0.7).
  static constexpr Ressort standard() { return {503.55f, 44.88f, 1.0f}; }
  static constexpr Ressort bond() { return {246.74f, 21.99f, 1.0f}; }

  double pulsation() const;       // ω0 = √(k/m)
  double taux_d_amortissement() const;  // ζ = c / (2√(km))
  // Position and speed at time t (seconds) of a spring released at
  // `depart` with speed `vitesse`, pulled toward `cible`.
  struct Etat {
    double position;
    double vitesse;
  };
  Etat a_l_instant(double t, double depart = 0, double vitesse = 0, double cible = 1) const;
  // The first time after which, from rest at 0 toward 1, the displacement
  // envelope stays at most 0.002 and the speed envelope at most 0.002 ω0:
  // found by doubling from 1/ω0, then 32 bisection steps.
  std::chrono::nanoseconds duree_de_stabilisation() const;
};

// One step of an animation: a duration and a curve. Steps play in order.
struct EtapeDAnimation {
  std::chrono::nanoseconds duree{0};
  std::function<float(float)> courbe = lineaire;
  bool une_fois = true;
};

// Where an animation of `etapes` stands `ecoule` after its start: the step
// being played and its curve's value (the last step at 1 once over).
struct Avancement {
  std::size_t etape = 0;
  float valeur = 1;
  bool fini = true;
};
Avancement avancement(const std::vector<EtapeDAnimation>& etapes, std::chrono::nanoseconds ecoule);

// What an animation does to its child at each frame.
struct EffetDAnimation {
  float opacite = 1;
  float decalage_x = 0;
  float decalage_y = 0;
};

// An animation's key: a name and an integer; a new integer is a new
// animation.
struct CleDAnimation {
  std::string nom;
  std::uint64_t entier = 0;
  std::string texte() const { return nom + "#" + std::to_string(entier); }
};

using Animateur = std::function<EffetDAnimation(std::size_t etape, float valeur)>;

// Plays the steps once, from the first frame that meets the key, and asks
// for frames until they are over; the child is moved and faded by what the
// animator answers. The start is kept in the element state under the key.
ElementBoite anime(CleDAnimation cle, std::vector<EtapeDAnimation> etapes, ElementBoite enfant, Animateur animateur);

// The value of a spring that follows `cible` (kept under `id` in the
// element state): starts at the target, then moves toward each new target
// from where it is, with its speed; stops asking for frames once within
// `seuil` of the target in position and speed. With `immediat` it jumps.
float suivre_avec_ressort(ContexteDeFenetre& cx, const std::string& id, float cible, Ressort ressort,
                          float seuil = 0.001f, bool immediat = false);

}  // namespace orvath::cadriciel::cadre
