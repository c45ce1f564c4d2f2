#pragma once

// The mascot's reaction drawings: an ordered list of simple shapes in a
// 100 × 100 figure space (x to the right, y downwards), built for each frame
// and either painted on the window or written as SVG for a still picture.
// The geometric helpers here (contours, strokes, clipping) fill the list.
//
//   DessinDeReaction d;
//   remplir(d, identite, contour_ellipse(50, 50, 10, 10), 0xFFFFFF, 1);
//   CroquisSvg c;
//   for (const auto& f : d) ecrire_forme_svg(c, f);

#include <cstdint>
#include <memory>
#include <span>
#include <variant>
#include <vector>

#include "bureau/composants/zerval/croquis_svg.hpp"

namespace orvath::composants::zerval::reaction {

struct Point {
  double x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// (a, b, c, d, e, f): (x, y) ↦ (a·x + c·y + e, b·x + d·y + f), as an SVG
// matrix. `A * B` applies B first.
struct Transformation {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static Transformation translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  // Degrees, clockwise on screen.
  static Transformation rotation(double degres);
  static Transformation echelle(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

  Point operator()(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  // The square root of |a·d − b·c|.
  double facteur() const;
  bool operator==(const Transformation&) const = default;
};
Transformation operator*(const Transformation& m, const Transformation& n);

using Couleur = std::uint32_t;  // 0xRRGGBB

struct FormeDeDessin;

struct Corps {
  std::vector<Point> points;  // figure coordinates, untransformed
  Transformation transformation;
  Couleur haut, milieu, bas;
};
struct Halo {
  Point centre;   // transformed
  double rayon;   // already scaled
  Couleur couleur;
};
struct Aplat {
  std::vector<Point> points;  // transformed
  double opacite;
  Couleur couleur;
};
struct Trait {
  std::vector<Point> points;  // transformed
  double opacite;
  double largeur;  // already scaled
  Couleur couleur;
  bool ferme;
  bool rond;  // round caps and joins
};
struct Calque {
  std::vector<FormeDeDessin> formes;
  double opacite;
};

struct FormeDeDessin {
  std::variant<Corps, Halo, Aplat, Trait, Calque> v;
};

using DessinDeReaction = std::vector<FormeDeDessin>;

// Appends an Aplat of the transformed points; nothing under 3 points.
void remplir(DessinDeReaction& d, const Transformation& t, std::span<const Point> points, Couleur couleur,
             double opacite);
// Appends a Trait of the transformed points, its width scaled by the
// transformation's factor.
void tracer(DessinDeReaction& d, const Transformation& t, std::span<const Point> points, bool ferme, Couleur couleur,
            double opacite, double largeur, bool rond);
// The quadratic curve p0 → (p1) → p2 in 17 points, open, opaque, round.
void tracer_courbe(DessinDeReaction& d, const Transformation& t, Couleur couleur, Point p0, Point p1, Point p2,
                   double largeur);

// 48 points, from angle 0.
std::vector<Point> contour_ellipse(double cx, double cy, double rx, double ry);
// 36 points: four quarter arcs of 9, the radius at most half of each side.
std::vector<Point> contour_arrondi(double x, double y, double largeur, double hauteur, double rayon);
// 81 points: the start below the centre, four cubic curves of 20 points.
std::vector<Point> contour_coeur(double cx, double cy, double taille);

// Appends the cubic p0 (the last point of `contour`) → c1, c2 → p3 sampled at
// k/20, k = 1..20. The contour must not be empty.
void ajouter_cubique(std::vector<Point>& contour, Point c1, Point c2, Point p3);

// The part of the subject polygon inside the clip polygon
// (Sutherland–Hodgman), whichever way the clip polygon winds.
std::vector<Point> decouper_polygone(std::span<const Point> sujet, std::span<const Point> decoupe);

// Appends one shape (and the gradients it needs) to the SVG writer.
void ecrire_forme_svg(CroquisSvg& c, const FormeDeDessin& forme);

}  // namespace orvath::composants::zerval::reaction
