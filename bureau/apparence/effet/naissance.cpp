#include "bureau/apparence/effet/naissance.hpp"

#include <cmath>

namespace orvath::apparence::effet {

double tirer(std::uint64_t& etat) {
  etat += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = etat;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

namespace {

// A fixed value as it is, a pair with one draw, absent as 0.
double valeur(const Plage& p, std::uint64_t& etat) {
  if (p.paire()) return *p.bas + (*p.haut - *p.bas) * tirer(etat);
  return p.bas.value_or(0);
}

}  // namespace

void faire_naitre(SimulationDEffet& s, std::size_t i, std::optional<std::pair<double, double>> position) {
  if (s.particules.size() >= s.definition->max) return;
  const auto& e = s.definition->emetteurs[i];
  auto& a = s.alea;
  const double w = s.largeur, h = s.hauteur;
  const std::string zone = e.zone.value_or("");
  double x, y;
  if (zone == "bas") {
    x = w * tirer(a);
    y = h + 8;
  } else if (zone == "haut") {
    x = w * tirer(a);
    y = -8 + (0.15 * h + 8) * tirer(a);
  } else if (zone == "gauche") {
    x = -8;
    y = 0.8 * h * tirer(a);
  } else if (zone == "droite") {
    x = w + 8;
    y = 0.6 * h * tirer(a);
  } else if (zone == "centre") {
    const double u1 = tirer(a), u2 = tirer(a);
    x = s.centre_x + e.decalage_x + 20 * u1 - 10;
    y = s.centre_y + e.decalage_y + 20 * u2 - 10;
  } else {
    x = w * tirer(a);
    y = h * tirer(a);
  }
  if (position) std::tie(x, y) = *position;
  const double theta = e.direction + e.dispersion * (2 * tirer(a) - 1);
  const double vitesse = valeur(e.vitesse, a);
  const double vie = valeur(e.vie, a);
  const double taille = valeur(e.taille, a);
  const double rotation = e.rotation.absente() ? 360 * tirer(a) : valeur(e.rotation, a);
  const double toupie = valeur(e.toupie, a);
  const double phase = 6.28 * tirer(a);
  const double rad = theta * 0.017453292519943295;
  s.particules.push_back({i, x, y, vitesse * std::cos(rad), vitesse * std::sin(rad), 0, vie, 24 * taille, rotation,
                          toupie, phase});
}

}  // namespace orvath::apparence::effet
