#pragma once

#include <algorithm>

namespace orvath::cadriciel::cadre {

// A rectangle in the window's logical pixels, origin at the top left.
struct Bornes {
  float x = 0;
  float y = 0;
  float largeur = 0;
  float hauteur = 0;

  float droite() const { return x + largeur; }
  float bas() const { return y + hauteur; }
  bool est_vide() const { return largeur <= 0 || hauteur <= 0; }
  // Half-open: a point on the right or bottom edge is outside, so two
  // boxes side by side never both hold it.
  bool contient(float px, float py) const { return px >= x && py >= y && px < droite() && py < bas(); }
  Bornes intersection(const Bornes& b) const {
    const float gx = std::max(x, b.x), hy = std::max(y, b.y);
    const float dx = std::min(droite(), b.droite()), by = std::min(bas(), b.bas());
    return {gx, hy, std::max(0.0f, dx - gx), std::max(0.0f, by - hy)};
  }
  Bornes decalee(float dx, float dy) const { return {x + dx, y + dy, largeur, hauteur}; }
  Bornes agrandie(float d) const { return {x - d, y - d, largeur + 2 * d, hauteur + 2 * d}; }
  friend bool operator==(const Bornes&, const Bornes&) = default;
};

}  // namespace orvath::cadriciel::cadre
