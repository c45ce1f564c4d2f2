#include "bureau/composants/zerval/reaction/dessin.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include <fmt/format.h>

namespace orvath::composants::zerval::reaction {

using std::numbers::pi;

Transformation Transformation::rotation(double degres) {
  const double r = degres * pi / 180.0;
  const double co = std::cos(r), si = std::sin(r);
  return {co, si, -si, co, 0, 0};
}

double Transformation::facteur() const { return std::sqrt(std::fabs(a * d - b * c)); }

Transformation operator*(const Transformation& m, const Transformation& n) {
  return {m.a * n.a + m.c * n.b,       m.b * n.a + m.d * n.b,       m.a * n.c + m.c * n.d,
          m.b * n.c + m.d * n.d,       m.a * n.e + m.c * n.f + m.e, m.b * n.e + m.d * n.f + m.f};
}

namespace {

std::vector<Point> transformer(const Transformation& t, std::span<const Point> points) {
  std::vector<Point> sortie;
  sortie.reserve(points.size());
  for (const auto& p : points) sortie.push_back(t(p));
  return sortie;
}

}  // namespace

void remplir(DessinDeReaction& d, const Transformation& t, std::span<const Point> points, Couleur couleur,
             double opacite) {
  if (points.size() < 3) return;
  d.push_back({Aplat{transformer(t, points), opacite, couleur}});
}

void tracer(DessinDeReaction& d, const Transformation& t, std::span<const Point> points, bool ferme, Couleur couleur,
            double opacite, double largeur, bool rond) {
  d.push_back({Trait{transformer(t, points), opacite, largeur * t.facteur(), couleur, ferme, rond}});
}

void tracer_courbe(DessinDeReaction& d, const Transformation& t, Couleur couleur, Point p0, Point p1, Point p2,
                   double largeur) {
  std::array<Point, 17> points;
  for (int k = 0; k <= 16; ++k) {
    const double u = k / 16.0, v = 1 - u;
    points[static_cast<std::size_t>(k)] = {v * v * p0.x + 2 * u * v * p1.x + u * u * p2.x,
                                           v * v * p0.y + 2 * u * v * p1.y + u * u * p2.y};
  }
  tracer(d, t, points, false, couleur, 1, largeur, true);
}

std::vector<Point> contour_ellipse(double cx, double cy, double rx, double ry) {
  std::vector<Point> p;
  p.reserve(48);
  for (int k = 0; k < 48; ++k) {
    const double theta = k * 2 * pi / 48;
    p.push_back({cx + rx * std::cos(theta), cy + ry * std::sin(theta)});
  }
  return p;
}

std::vector<Point> contour_arrondi(double x, double y, double largeur, double hauteur, double rayon) {
  const double r = std::min({rayon, largeur / 2, hauteur / 2});
  const std::array<std::pair<Point, double>, 4> arcs{{
      {{x + largeur - r, y + r}, -pi / 2},
      {{x + largeur - r, y + hauteur - r}, 0},
      {{x + r, y + hauteur - r}, pi / 2},
      {{x + r, y + r}, pi},
  }};
  std::vector<Point> p;
  p.reserve(36);
  for (const auto& [centre, debut] : arcs) {
    for (int k = 0; k <= 8; ++k) {
      const double a = debut + k * pi / 16;
      p.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
  }
  return p;
}

void ajouter_cubique(std::vector<Point>& contour, Point c1, Point c2, Point p3) {
  if (contour.empty()) {
    std::fputs("un contour a un point\n", stderr);
    std::abort();
  }
  const Point p0 = contour.back();
  for (int k = 1; k <= 20; ++k) {
    const double t = k / 20.0, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
    contour.push_back({a * p0.x + b * c1.x + c * c2.x + e * p3.x, a * p0.y + b * c1.y + c * c2.y + e * p3.y});
  }
}

std::vector<Point> contour_coeur(double cx, double cy, double s) {
  std::vector<Point> p;
  p.reserve(81);
  p.push_back({cx, cy + 0.42 * s});
  ajouter_cubique(p, {cx - 0.22 * s, cy + 0.24 * s}, {cx - 0.5 * s, cy + 0.12 * s}, {cx - 0.5 * s, cy - 0.08 * s});
  ajouter_cubique(p, {cx - 0.5 * s, cy - 0.42 * s}, {cx - 0.1 * s, cy - 0.46 * s}, {cx, cy - 0.24 * s});
  ajouter_cubique(p, {cx + 0.1 * s, cy - 0.46 * s}, {cx + 0.5 * s, cy - 0.42 * s}, {cx + 0.5 * s, cy - 0.08 * s});
  ajouter_cubique(p, {cx + 0.5 * s, cy + 0.12 * s}, {cx + 0.22 * s, cy + 0.24 * s}, {cx, cy + 0.42 * s});
  return p;
}

std::vector<Point> decouper_polygone(std::span<const Point> sujet, std::span<const Point> decoupe) {
  double aire = 0;
  const std::size_t n = decoupe.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& p = decoupe[i];
    const auto& q = decoupe[(i + 1) % n];
    aire += p.x * q.y - p.y * q.x;
  }
  const double sens = aire >= 0 ? 1 : -1;
  std::vector<Point> courant(sujet.begin(), sujet.end());
  for (std::size_t i = 0; i < n && !courant.empty(); ++i) {
    const Point a = decoupe[i];
    const Point b = decoupe[(i + 1) % n];
    const double ex = b.x - a.x, ey = b.y - a.y;
    auto dedans = [&](Point p) { return (ex * (p.y - a.y) - ey * (p.x - a.x)) * sens >= 0; };
    auto croisement = [&](Point p, Point q) {
      const double dx = q.x - p.x, dy = q.y - p.y;
      const double den = ex * dy - ey * dx;
      if (std::fabs(den) < 1e-12) return p;
      const double u = (ex * (a.y - p.y) - ey * (a.x - p.x)) / den;
      return Point{p.x + u * dx, p.y + u * dy};
    };
    std::vector<Point> sortie;
    sortie.reserve(courant.size() + 4);
    for (std::size_t j = 0; j < courant.size(); ++j) {
      const Point v = courant[j];
      const Point prec = courant[j == 0 ? courant.size() - 1 : j - 1];
      const bool vd = dedans(v), pd = dedans(prec);
      if (pd && vd) {
        sortie.push_back(v);
      } else if (pd) {
        sortie.push_back(croisement(prec, v));
      } else if (vd) {
        sortie.push_back(croisement(prec, v));
        sortie.push_back(v);
      }
    }
    courant = std::move(sortie);
  }
  return courant;
}

namespace {

std::string nombre(double x) { return nombre_svg(static_cast<float>(x)); }

std::string chemin(std::span<const Point> points, bool ferme) {
  std::string d;
  for (std::size_t i = 0; i < points.size(); ++i) {
    d += i == 0 ? 'M' : 'L';
    d += nombre(points[i].x);
    d += ' ';
    d += nombre(points[i].y);
  }
  if (ferme) d += 'Z';
  return d;
}

void ecrire(CroquisSvg& c, const Corps& f) {
  ++c.compteur;
  const auto id = fmt::format("corps{}", c.compteur);
  const Point a = f.transformation({50, 18}), b = f.transformation({50, 80});
  c.defs += fmt::format(R"~(<linearGradient id="{}" gradientUnits="userSpaceOnUse" x1="{}" y1="{}" x2="{}" y2="{}">)~", id,
                        nombre(a.x), nombre(a.y), nombre(b.x), nombre(b.y));
  const std::array<ArretDeDegrade, 3> arrets{{{0, f.haut, 1}, {0.5f, f.milieu, 1}, {1, f.bas, 1}}};
  arrets_de_degrade(c, arrets);
  c.defs += "</linearGradient>";
  c.corps += fmt::format(R"~(<path d="{}" fill="url(#{})"/>)~", chemin(transformer(f.transformation, f.points), true), id);
}

void ecrire(CroquisSvg& c, const Halo& f) {
  const std::array<ArretDeDegrade, 2> arrets{{{0, f.couleur, 0.45f}, {1, f.couleur, 0}}};
  const auto id = degrade_radial(c, arrets, static_cast<float>(f.centre.x), static_cast<float>(f.centre.y),
                                 static_cast<float>(f.rayon));
  c.corps += fmt::format(R"~(<circle cx="{}" cy="{}" r="{}" fill="url(#{})"/>)~", nombre(f.centre.x), nombre(f.centre.y),
                         nombre(f.rayon), id);
}

void ecrire(CroquisSvg& c, const Aplat& f) {
  c.corps += fmt::format(R"~(<path d="{}" fill="{}" fill-opacity="{}"/>)~", chemin(f.points, true),
                         couleur_svg(f.couleur), nombre(f.opacite));
}

void ecrire(CroquisSvg& c, const Trait& f) {
  c.corps += fmt::format(R"~(<path d="{}" fill="none" stroke="{}" stroke-opacity="{}" stroke-width="{}"{}/>)~",
                         chemin(f.points, f.ferme), couleur_svg(f.couleur), nombre(f.opacite), nombre(f.largeur),
                         f.rond ? R"~( stroke-linecap="round" stroke-linejoin="round")~" : "");
}

void ecrire(CroquisSvg& c, const Calque& f) {
  c.corps += fmt::format(R"~(<g opacity="{}">)~", nombre(f.opacite));
  for (const auto& forme : f.formes) ecrire_forme_svg(c, forme);
  c.corps += "</g>";
}

}  // namespace

void ecrire_forme_svg(CroquisSvg& c, const FormeDeDessin& forme) {
  std::visit([&](const auto& f) { ecrire(c, f); }, forme.v);
}

}  // namespace orvath::composants::zerval::reaction
