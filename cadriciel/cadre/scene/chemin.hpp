#pragma once

// Paths: outlines of lines and circular arcs, flattened to points within a
// tolerance, then filled as they are or stroked into closed outlines that
// the scene fills (`Trace`).
//
//   Chemin c;
//   c.aller({0.5f, 10}).ligne({0.5f, 4}).arc({4.5f, 4}, 4, 180, 270, 0.1f).ligne({20, 0.5f});
//   auto contours = c.contourner(1, 4);   // butt ends, mitred joins, limit 4
//   if (contours) scene.ajouter(Trace{*contours, ...});
//
// Angles are in degrees, y downward: 0° points right, 90° down.

#include <expected>
#include <optional>
#include <vector>

#include "cadriciel/cadre/scene/scene.hpp"

namespace orvath::cadriciel::cadre {

class Chemin {
 public:
  // Starts a new outline.
  Chemin& aller(Point2 p);
  Chemin& ligne(Point2 p);
  // An arc of the circle (centre, radius) from one angle to another,
  // joined to the current point by a line; flattened so that no point of
  // the arc lies farther than `tolerance` from the segments.
  Chemin& arc(Point2 centre, float rayon, float debut, float fin, float tolerance);
  // Closes the current outline.
  Chemin& fermer();

  struct Contour {
    std::vector<Point2> points;
    bool ferme = false;
  };
  const std::vector<Contour>& contours() const { return contours_; }
  bool vide() const;

  // The outlines as closed contours to fill (open ones closed).
  std::vector<std::vector<Point2>> remplissage() const;
  // The stroke of width `largeur` as closed contours of positive turn,
  // whose union (non-zero winding) is the stroke: butt ends, mitred joins
  // falling back to bevels beyond `limite_d_onglet`. None when the path
  // has no segment of non-zero length.
  std::optional<std::vector<std::vector<Point2>>> contourner(float largeur, float limite_d_onglet) const;

 private:
  std::vector<Contour> contours_;
};

// The bounds of a set of outlines.
Bornes bornes_des_contours(const std::vector<std::vector<Point2>>& contours);

}  // namespace orvath::cadriciel::cadre
