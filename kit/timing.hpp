#pragma once

// How the kit moves: a motion is described once (`PMotion`) and turned into
// the framework's animation steps by `animation_timing`, which applies the
// user's reduced-motion choice and a caller's wish for a brief animation.
// The curves are fixed here so that the whole program moves alike.
//
//   auto etapes = animation_timing(PMotion::eased(300ms), theme.reduced_motion, false);
//   auto e = animer_l_apparition(std::move(carte), {"p-carte", 2}, PMotion::eased(250ms), app);

#include <chrono>
#include <optional>
#include <vector>

#include "cadriciel/cadre/elements/animation.hpp"
#include "kit/theme.hpp"

namespace orvath::kit {

using cadriciel::cadre::EtapeDAnimation;
using cadriciel::cadre::Ressort;

struct PMotion {
  enum class Curve : std::uint8_t { Eased = 0, Spring = 1 };
  Curve curve = Curve::Eased;
  Ressort spring;  // stiffness, damping, mass of a `Spring` curve
  std::chrono::nanoseconds duration{0};
  std::chrono::nanoseconds delay{0};
  // An entrance: the element comes from this offset and, with `fade`,
  // from transparent.
  float offset_x = 0;
  float offset_y = 0;
  bool fade = false;

  static PMotion eased(std::chrono::nanoseconds duree, std::chrono::nanoseconds delai = {}) {
    PMotion m;
    m.duration = duree;
    m.delay = delai;
    return m;
  }
  static PMotion springy(Ressort r) {
    PMotion m;
    m.curve = Curve::Spring;
    m.spring = r;
    return m;
  }
};

// The spring's motion on [0, 1] of its settle time: exactly 0 at the start
// and 1 at the end.
std::function<float(float)> spring_easing(Ressort ressort);

// An optional hold (the delay, linear), then the main step: 120 ms
// ease-in-out under reduced motion; with `brief` the duration capped at
// 160 ms, ease-in-out; a spring's settle time with its motion; else the
// duration with ease-out cubic.
std::vector<EtapeDAnimation> animation_timing(const PMotion& motion, bool reduced, bool brief);

// Plays the motion's entrance on the element, keyed by `cle` (a new key
// replays it): opacity from 0 when it fades, position from its offset;
// nothing moves during the hold.
cadriciel::cadre::ElementBoite animer_l_apparition(cadriciel::cadre::ElementBoite element,
                                                   cadriciel::cadre::CleDAnimation cle, const PMotion& motion,
                                                   Application& app, bool brief = false);

}  // namespace orvath::kit
