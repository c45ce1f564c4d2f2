#pragma once

// A Lottie model at one frame: property values with their easing, the affine
// matrix of a layer or group, the paths of the geometric shapes, trims and
// stroke parameters, in the animation's design units.
//
//   auto m = matrice_de_transformation(calque.transformation, 30);
//   if (auto t = trace_de_forme(forme, 30)) ...

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bureau/apparence/lottie/modele.hpp"

namespace orvath::apparence::lottie {

struct PointF {
  float x = 0, y = 0;
  bool operator==(const PointF&) const = default;
};

enum class Verbe : std::uint8_t { Deplacer, Ligne, Quadratique, Cubique, Fermer };

// A finished path: verbs and their points (1 for a move or a line, 2 for a
// quadratic, 3 for a cubic, none for a close).
struct Trace {
  std::vector<Verbe> verbes;
  std::vector<PointF> points;
};

class ConstructeurDeTrace {
 public:
  void deplacer(PointF p);
  void ligne(PointF p);
  void quadratique(PointF c, PointF p);
  void cubique(PointF c1, PointF c2, PointF p);
  void fermer();
  // Needs at least two verbs.
  std::optional<Trace> finir() &&;

 private:
  Trace t_;
};

// (sx, kx, ky, sy, tx, ty): x' = sx·x + kx·y + tx, y' = ky·x + sy·y + ty.
// `A * B` applies B first.
struct MatriceAffine {
  float sx = 1, kx = 0, ky = 0, sy = 1, tx = 0, ty = 0;
  static MatriceAffine translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static MatriceAffine echelle(float x, float y) { return {x, 0, 0, y, 0, 0}; }
  PointF operator()(PointF p) const { return {sx * p.x + kx * p.y + tx, ky * p.x + sy * p.y + ty}; }
  bool est_identite() const { return *this == MatriceAffine{}; }
  bool operator==(const MatriceAffine&) const = default;
};
MatriceAffine operator*(const MatriceAffine& a, const MatriceAffine& b);
Trace transformer(const Trace& t, const MatriceAffine& m);

struct Tirets {
  std::vector<float> longueurs;  // an even count
  float decalage = 0;
};

struct ParametresDeTrait {
  float largeur = 1;
  float limite_d_onglet = 4;
  Bout bout = Bout::Plat;
  Jointure jointure = Jointure::Onglet;
  std::optional<Tirets> tirets;
};

std::vector<float> evaluer_propriete(const ProprieteAnimee& p, float image);
// x = first value or 0, y = second or 0; a scalar is the first value or 0.
PointF point_de(std::span<const float> valeurs);
float scalaire_de(std::span<const float> valeurs);
float courbe_bezier_temps(float x1, float y1, float x2, float y2, float u);
// The matrix and the opacity in [0, 1].
std::pair<MatriceAffine, float> matrice_de_transformation(const TransformationLottie& t, float image);
// For paths, ellipses, rectangles and stars; none for the other kinds.
std::optional<Trace> trace_de_forme(const FormeLottie& forme, float image);
std::vector<Trace> collecter_traces(std::span<const FormeLottie> formes, float image);
// Fractions: start and end in 0..1, offset in turns.
std::optional<Trace> rogner_trace(const Trace& t, float debut, float fin, float decalage);
ParametresDeTrait evaluer_trait(const StyleDeTrait& style, float image);

}  // namespace orvath::apparence::lottie
