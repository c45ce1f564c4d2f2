#include "kit/arc.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cadriciel/cadre/scene/chemin.hpp"

namespace orvath::kit {

using cadriciel::cadre::Point2;

std::vector<Point2> points_d_arc(Point2 centre, float rayon, float debut, float fin) {
  const double etendue = static_cast<double>(fin) - debut;
  const auto n = static_cast<std::size_t>(std::max(1.0, std::ceil(96.0 * etendue)));
  std::vector<Point2> p;
  p.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    const double tour = debut + static_cast<double>(i) * etendue / static_cast<double>(n);
    const double angle = tour * 2 * std::numbers::pi - std::numbers::pi / 2;
    p.push_back({static_cast<float>(centre.x + rayon * std::cos(angle)),
                 static_cast<float>(centre.y + rayon * std::sin(angle))});
  }
  return p;
}

std::optional<cadriciel::cadre::Trace> chemin_d_arc(Point2 centre, float rayon, float debut, float fin, float largeur) {
  const auto p = points_d_arc(centre, rayon, debut, fin);
  cadriciel::cadre::Chemin c;
  c.aller(p.front());
  for (std::size_t i = 1; i < p.size(); ++i) c.ligne(p[i]);
  auto contours = c.contourner(largeur, 4);
  if (!contours) return std::nullopt;
  cadriciel::cadre::Trace t;
  t.contours = std::move(*contours);
  t.bornes = cadriciel::cadre::bornes_des_contours(t.contours);
  return t;
}

}  // namespace orvath::kit
