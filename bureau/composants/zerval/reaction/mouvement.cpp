#include "bureau/composants/zerval/reaction/mouvement.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace orvath::composants::zerval::reaction {

using std::numbers::pi;

namespace {

std::size_t indice(GenreDeReaction g) {
  const auto i = static_cast<std::size_t>(g);
  return i > 5 ? 0 : i;
}

// The squash curve of the hops.
double ecrasement(double a, double v, double c, double d, double w) {
  return a * v * v + (c * (1 - v) * (1 - v) + d) * adoucir(w) - d;
}

}  // namespace

std::string_view nom_de_genre(GenreDeReaction g) {
  constexpr std::array<std::string_view, 6> noms{"Adorer", "Aimer", "NePasAimer", "Rire", "Souligner", "Questionner"};
  return noms[indice(g)];
}

std::string_view libelle_de_genre(GenreDeReaction g) {
  constexpr std::array<std::string_view, 6> noms{"Adorer", "Aimer", "Ne pas aimer", "Rire", "Souligner", "Questionner"};
  return noms[indice(g)];
}

double duree_de_genre(GenreDeReaction g) {
  constexpr std::array<double, 6> durees{3.0, 1.9, 2.0, 1.7, 1.9, 2.8};
  return durees[indice(g)];
}

double adoucir(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

double impulsion(double p) {
  if (p <= 0 || p >= 1) return 0;
  if (p < 0.3) return adoucir(p / 0.3);
  return 1 - adoucir((p - 0.3) / 0.7);
}

double depassement(double p) {
  p = std::clamp(p, 0.0, 1.0) - 1;
  return 1 + 2.70158 * p * p * p + 1.70158 * p * p;
}

double modulo(double t, double p) {
  double r = std::fmod(t, p);
  if (r < 0) r += p;
  return r;
}

std::pair<double, double> battement_de_coeur(double t) {
  const double x = modulo(t, 1.2);
  const double premier = impulsion(x / 0.22);
  const double second = 0.6 * impulsion((x - 0.26) / 0.24);
  return {premier + second, second};
}

double clignement(double t, double phase) {
  return impulsion(modulo(t - (0.9 + 0.7 * phase), 3.2 + 0.8 * phase) / 0.18);
}

namespace {

Pose adorer(double t, double b, double phase) {
  const double h = battement_de_coeur(t).first;
  const double s = std::sin(2 * pi * (t / 2.8 + phase));
  Pose p;
  p.decalage_y = -1.2 * h * b;
  p.rotation = 3 * s * b;
  p.echelle_x = 1 + 0.08 * h * b;
  p.echelle_y = 1 + 0.05 * h * b;
  return p;
}

Pose aimer(double t, double b) {
  const double a = modulo(t, 1.7);
  double o, m = 0, l = 0, dy, cx, cy;
  if (a < 0.22) {
    o = adoucir(a / 0.22);
    dy = 0.8 * o;
    cx = 1 + 0.06 * o;
    cy = 1 - 0.1 * o;
  } else {
    if (a < 0.64) {
      const double v = (a - 0.22) / 0.42;
      m = 4 * v * (1 - v);
      const double s = ecrasement(0.035, v, 0.09, 0.1, v / 0.15);
      dy = -6 * m;
      cx = 1 - 0.55 * s;
      cy = 1 + s;
    } else {
      const double u = a - 0.64;
      l = std::exp(-7 * u) * std::cos(18 * u);
      dy = 0.6 * std::max(l, 0.0);
      cx = 1 + 0.08 * l;
      cy = 1 - 0.11 * l;
    }
    o = 1 - adoucir((a - 0.22) / 0.12);
  }
  Pose p;
  p.decalage_y = dy * b;
  p.rotation = (3 * m - 3 * o) * b;
  p.echelle_x = 1 + (cx - 1) * b;
  p.echelle_y = 1 + (cy - 1) * b;
  p.saut = m * b;
  p.rebond = l * b;
  return p;
}

Pose ne_pas_aimer(double t, double b) {
  const double a = modulo(t, 2);
  const double s = std::sin(pi * a / 2);
  const double l = s * s;
  const double m = (1 - adoucir((a - 0.25) / 0.15)) * adoucir(4 * a);
  const double r = a > 0.3 ? 10 * std::exp(-3.2 * (a - 0.3)) * std::sin(19 * (a - 0.3)) : 0;
  Pose p;
  p.decalage_y = 2 + 1.6 * l * b;
  p.rotation = (3 * m + r) * b;
  p.echelle_x = 1.02 + 0.02 * l * b;
  p.echelle_y = 0.95 - 0.025 * l * b;
  return p;
}

// The hops of kinds 3 and 4: crouch, flight, landing.
struct Bond {
  double sx, sy, dy, f, e;
};

Bond bond(double l, double accroupi, double envol, double hauteur, double amorti, double s_a, double s_c, double s_d,
          double chute_x, double chute_y, double accroupi_x) {
  Bond r{};
  if (l < accroupi) {
    const double p = adoucir(l / accroupi);
    r.sy = 1 - s_d * p;
    r.sx = 1 + accroupi_x * p;
    r.dy = 0.8 * p;
  } else if (l < envol) {
    const double v = (l - accroupi) / (envol - accroupi);
    const double s = ecrasement(s_a, v, s_c, s_d, v / 0.15);
    r.f = 4 * v * (1 - v);
    r.sx = 1 - 0.55 * s;
    r.sy = 1 + s;
    r.dy = -hauteur * r.f;
  } else {
    const double u = l - envol;
    r.e = std::exp(-amorti * u) * std::cos(18 * u);
    r.sy = 1 - chute_y * r.e;
    r.sx = 1 + chute_x * r.e;
    r.dy = 0.6 * std::max(r.e, 0.0);
  }
  return r;
}

Pose depuis_bond(const Bond& r, double b) {
  Pose p;
  p.decalage_y = r.dy * b;
  p.echelle_x = 1 + (r.sx - 1) * b;
  p.echelle_y = 1 + (r.sy - 1) * b;
  p.saut = r.f * b;
  p.rebond = r.e * b;
  return p;
}

Pose rire(double t, double b, double phase) {
  const Bond r = bond(modulo(t, 0.42), 0.07, 0.28, 3.5, 14, 0.028, 0.072, 0.08, 0.064, 0.088, 0.048);
  Pose p = depuis_bond(r, b);
  p.decalage_x = 0.8 * b * std::sin(2 * pi * 5.5 * t);
  p.rotation = 5 * b * std::sin(2 * pi * (t / 1.3 + phase));
  return p;
}

Pose souligner(double t, double b, double phase) {
  const Bond r = bond(modulo(t, 1.8), 0.22, 0.58, 9, 7, 0.0455, 0.117, 0.13, 0.104, 0.143, 0.078);
  Pose p = depuis_bond(r, b);
  p.rotation = 2 * b * std::sin(2 * pi * (t / 1.8 + phase));
  return p;
}

Pose questionner(double t, double b) {
  const double a = modulo(t, 3) / 3;
  double l;
  if (a < 0.35) l = adoucir(a / 0.35);
  else if (a < 0.5) l = 1;
  else if (a < 0.85) l = 1 - adoucir((a - 0.5) / 0.35);
  else l = 0;
  Pose p;
  p.decalage_y = -1.2 * std::sin(pi * l * b);
  p.rotation = -9 + 4 * b - 8 * l * b;
  return p;
}

}  // namespace

Pose pose_de_reaction(GenreDeReaction genre, double t, double b, double phase) {
  switch (genre) {
    case GenreDeReaction::Aimer: return aimer(t, b);
    case GenreDeReaction::NePasAimer: return ne_pas_aimer(t, b);
    case GenreDeReaction::Rire: return rire(t, b, phase);
    case GenreDeReaction::Souligner: return souligner(t, b, phase);
    case GenreDeReaction::Questionner: return questionner(t, b);
    default: return adorer(t, b, phase);
  }
}

}  // namespace orvath::composants::zerval::reaction
