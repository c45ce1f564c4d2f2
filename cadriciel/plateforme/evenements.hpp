#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "cadriciel/plateforme/frappe.hpp"
#include "cadriciel/plateforme/geometrie.hpp"

namespace orvath::cadriciel::plateforme {

enum class BoutonSouris : std::uint8_t { gauche, milieu, droit, precedent, suivant };

// A key goes down (possibly as an auto-repeat) or up.
struct ToucheEnfoncee {
  Frappe frappe;
  bool repetition = false;
};
struct ToucheRelachee {
  Frappe frappe;
};

// The set of held modifiers changed (a modifier key alone went down or up).
struct ModificateursChanges {
  Modificateurs modificateurs;
};

// Pointer events carry the position in the window's logical pixels.
struct BoutonEnfonce {
  BoutonSouris bouton = BoutonSouris::gauche;
  Point position;
  Modificateurs modificateurs;
  // 1 for a single click, 2 for a double click within the platform's
  // interval and distance, and so on.
  int nombre_de_clics = 1;
};
struct BoutonRelache {
  BoutonSouris bouton = BoutonSouris::gauche;
  Point position;
  Modificateurs modificateurs;
  int nombre_de_clics = 1;
};
struct PointeurDeplace {
  Point position;
  Modificateurs modificateurs;
  // The button held during the move, if any (the first of left, middle,
  // right).
  std::optional<BoutonSouris> bouton_tenu;
};
struct PointeurSorti {
  Point position;
  Modificateurs modificateurs;
};

// A wheel or touchpad scroll: whole lines from a notched wheel, pixels from
// a smooth-scrolling device. Positive y scrolls the content down (the view
// moves towards the end), positive x to the right.
struct DeltaEnLignes {
  double x = 0;
  double y = 0;
};
struct DeltaEnPixels {
  double x = 0;
  double y = 0;
};
struct Molette {
  Point position;
  std::variant<DeltaEnLignes, DeltaEnPixels> delta;
  Modificateurs modificateurs;
};

using EvenementDEntree = std::variant<ToucheEnfoncee, ToucheRelachee, ModificateursChanges, BoutonEnfonce,
                                      BoutonRelache, PointeurDeplace, PointeurSorti, Molette>;

}  // namespace orvath::cadriciel::plateforme
