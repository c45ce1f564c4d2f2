#include "cadriciel/cadre/scene/chemin.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvath::cadriciel::cadre {

namespace {

float aire_signee(const std::vector<Point2>& p) {
  double a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Point2& u = p[i];
    const Point2& v = p[(i + 1) % p.size()];
    a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
  }
  return static_cast<float>(a / 2);
}

void ajouter_oriente(std::vector<std::vector<Point2>>& sortie, std::vector<Point2> p) {
  const float a = aire_signee(p);
  if (a == 0 || !std::isfinite(a)) return;
  if (a < 0) std::reverse(p.begin(), p.end());
  sortie.push_back(std::move(p));
}

// Every turn under a right angle and every segment at least `largeur`
// long: the stroke's two sides never cross.
bool contour_simple(const std::vector<Point2>& p, float largeur) {
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const float dx = p[i + 1].x - p[i].x, dy = p[i + 1].y - p[i].y;
    if (std::hypot(dx, dy) < largeur) return false;
    if (i + 2 < p.size()) {
      const float ex = p[i + 2].x - p[i + 1].x, ey = p[i + 2].y - p[i + 1].y;
      if (dx * ex + dy * ey <= 0) return false;
    }
  }
  return true;
}

}  // namespace

Chemin& Chemin::aller(Point2 p) {
  contours_.push_back({{p}, false});
  return *this;
}

Chemin& Chemin::ligne(Point2 p) {
  if (contours_.empty() || contours_.back().ferme) return aller(p);
  auto& pts = contours_.back().points;
  if (pts.back() != p) pts.push_back(p);
  return *this;
}

Chemin& Chemin::arc(Point2 centre, float rayon, float debut, float fin, float tolerance) {
  const double a0 = debut * std::numbers::pi / 180.0, a1 = fin * std::numbers::pi / 180.0;
  const Point2 depart{static_cast<float>(centre.x + rayon * std::cos(a0)),
                      static_cast<float>(centre.y + rayon * std::sin(a0))};
  ligne(depart);
  if (rayon <= 0) return *this;
  const double tol = std::clamp(static_cast<double>(tolerance), 1e-4, static_cast<double>(rayon));
  const double pas_max = 2 * std::acos(1 - tol / rayon);
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(a1 - a0) / pas_max)));
  for (int i = 1; i <= n; ++i) {
    const double a = a0 + (a1 - a0) * i / n;
    ligne({static_cast<float>(centre.x + rayon * std::cos(a)), static_cast<float>(centre.y + rayon * std::sin(a))});
  }
  return *this;
}

Chemin& Chemin::fermer() {
  if (!contours_.empty()) contours_.back().ferme = true;
  return *this;
}

bool Chemin::vide() const {
  return std::all_of(contours_.begin(), contours_.end(), [](const Contour& c) { return c.points.size() < 2; });
}

std::vector<std::vector<Point2>> Chemin::remplissage() const {
  std::vector<std::vector<Point2>> r;
  for (const Contour& c : contours_)
    if (c.points.size() >= 3) r.push_back(c.points);
  return r;
}

std::optional<std::vector<std::vector<Point2>>> Chemin::contourner(float largeur, float limite_d_onglet) const {
  const float h = largeur / 2;
  std::vector<std::vector<Point2>> sortie;
  for (const Contour& c : contours_) {
    // The segments of non-zero length, in order.
    std::vector<Point2> p;
    for (const Point2& q : c.points)
      if (p.empty() || q != p.back()) p.push_back(q);
    if (c.ferme && p.size() > 1 && p.front() == p.back()) p.pop_back();
    if (p.size() < 2) continue;
    const std::size_t segments = c.ferme && p.size() > 2 ? p.size() : p.size() - 1;
    auto normale = [&](std::size_t i) {
      const Point2 a = p[i], b = p[(i + 1) % p.size()];
      const float dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
      return Point2{-dy / l, dx / l};
    };
    // A gentle outline (every turn under a right angle, every segment at
    // least as long as the stroke is wide) is one polygon: the left side
    // forward, the right side back, mitred at each joint.
    if (!c.ferme && contour_simple(p, largeur)) {
      std::vector<Point2> gauche, droite;
      for (std::size_t j = 0; j < p.size(); ++j) {
        Point2 n;
        float longueur = h;
        if (j == 0) {
          n = normale(0);
        } else if (j + 1 == p.size()) {
          n = normale(j - 1);
        } else {
          const Point2 n0 = normale(j - 1), n1 = normale(j);
          const float mx = n0.x + n1.x, my = n0.y + n1.y, ml = std::hypot(mx, my);
          n = {mx / ml, my / ml};
          longueur = h / std::sqrt((1 + n0.x * n1.x + n0.y * n1.y) / 2);
        }
        gauche.push_back({p[j].x + n.x * longueur, p[j].y + n.y * longueur});
        droite.push_back({p[j].x - n.x * longueur, p[j].y - n.y * longueur});
      }
      gauche.insert(gauche.end(), droite.rbegin(), droite.rend());
      ajouter_oriente(sortie, std::move(gauche));
      continue;
    }
    for (std::size_t i = 0; i < segments; ++i) {
      const Point2 a = p[i], b = p[(i + 1) % p.size()];
      const Point2 n = normale(i);
      ajouter_oriente(sortie, {{a.x + n.x * h, a.y + n.y * h},
                               {b.x + n.x * h, b.y + n.y * h},
                               {b.x - n.x * h, b.y - n.y * h},
                               {a.x - n.x * h, a.y - n.y * h}});
    }
    // Joins at every point where two segments meet.
    const std::size_t premier = c.ferme && p.size() > 2 ? 0 : 1;
    const std::size_t dernier = c.ferme && p.size() > 2 ? p.size() : p.size() - 1;
    for (std::size_t j = premier; j < dernier; ++j) {
      const std::size_t avant = (j + p.size() - 1) % p.size();
      const Point2 n0 = normale(avant), n1 = normale(j), o = p[j];
      const float croix = n0.x * n1.y - n0.y * n1.x;
      if (std::fabs(croix) < 1e-6f && n0.x * n1.x + n0.y * n1.y > 0) continue;  // straight on
      // The outer side is the one the turn opens.
      const float s = croix > 0 ? -1.0f : 1.0f;
      const Point2 e0{o.x + s * n0.x * h, o.y + s * n0.y * h}, e1{o.x + s * n1.x * h, o.y + s * n1.y * h};
      const float cos_demi = std::sqrt(std::max(0.0f, (1 + n0.x * n1.x + n0.y * n1.y) / 2));
      if (cos_demi > 1e-6f && 1 / cos_demi <= limite_d_onglet) {
        const float mx = n0.x + n1.x, my = n0.y + n1.y, ml = std::hypot(mx, my);
        const float longueur = h / cos_demi;
        const Point2 pointe{o.x + s * mx / ml * longueur, o.y + s * my / ml * longueur};
        ajouter_oriente(sortie, {o, e0, pointe, e1});
      } else {
        ajouter_oriente(sortie, {o, e0, e1});
      }
    }
  }
  if (sortie.empty()) return std::nullopt;
  return sortie;
}

Bornes bornes_des_contours(const std::vector<std::vector<Point2>>& contours) {
  float gx = INFINITY, hy = INFINITY, dx = -INFINITY, by = -INFINITY;
  for (const auto& c : contours)
    for (const Point2& p : c) {
      gx = std::min(gx, p.x), hy = std::min(hy, p.y), dx = std::max(dx, p.x), by = std::max(by, p.y);
    }
  if (gx > dx) return {};
  return {gx, hy, dx - gx, by - hy};
}

}  // namespace orvath::cadriciel::cadre
