#pragma once

namespace orvath::cadriciel::plateforme {

// Positions and sizes in logical pixels (device pixels divided by the
// window's scale factor) unless a name says otherwise.
struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Taille {
  double largeur = 0;
  double hauteur = 0;
  friend bool operator==(const Taille&, const Taille&) = default;
};

struct Rectangle {
  Point origine;
  Taille taille;
  friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

}  // namespace orvath::cadriciel::plateforme
