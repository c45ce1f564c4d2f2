#include "bureau/composants/zerval/saisons.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include <fmt/format.h>

namespace orvath::composants::zerval {

namespace {

constexpr float degre = std::numbers::pi_v<float> / 180.0f;

std::string point(float x, float y) { return nombre_svg(x) + " " + nombre_svg(y); }

// The point at a distance and an angle (radians) from (100, 106).
std::string polaire(float distance, float angle) {
  return point(100.0f + distance * std::cos(angle), 106.0f + distance * std::sin(angle));
}

void printemps(CroquisSvg& c) {
  constexpr std::array<CouleurSvg, 6> arc_en_ciel{0xFF5E62, 0xFFA03C, 0xFFD93D, 0x5ED07A, 0x4D9BFF, 0x9C6BFF};
  for (int i = 0; i < 6; ++i) {
    const float r = 82.0f - 10.0f * static_cast<float>(i);
    c.corps += fmt::format(R"~(<path d="M{} 166A{} {} 0 0 1 {} 166" fill="none" stroke="{}" stroke-width="10.6"/>)~",
                           nombre_svg(100 - r), nombre_svg(r), nombre_svg(r), nombre_svg(100 + r),
                           couleur_svg(arc_en_ciel[static_cast<std::size_t>(i)]));
  }
  const auto ombre = filtre_ombre(c);
  for (float x0 : {45.0f, 155.0f}) {
    const float g = x0 - 26.0f;
    c.corps += fmt::format(R"~(<g filter="url(#{})">)~", ombre);
    c.corps += ellipse(0xFFFFFF, g + 13.0f, 177.25f, 26, 19.5f);
    c.corps += ellipse(0xFFFFFF, g + 24.44f, 169, 26, 24);
    c.corps += ellipse(0xFFFFFF, g + 38.48f, 176.5f, 27.04f, 21);
    c.corps += "</g>";
  }
}

void ete(CroquisSvg& c) {
  const auto rayons = rayons_du_soleil();
  constexpr std::array<CouleurSvg, 2> feu{0xFFE88A, 0xFFB52E};
  forme_brillante(c, rayons, feu, 0xFFB52E, {2, 8, 196});
  constexpr std::array<CouleurSvg, 3> disque{0xFFFBE0, 0xFFD54A, 0xFF9F1C};
  forme_brillante(c, "M164 106A64 64 0 1 1 36 106A64 64 0 1 1 164 106Z", disque, 0xFFC233, {36, 42, 128});
}

void automne(CroquisSvg& c) {
  c.corps += R"~(<g transform="rotate(30 100 110)">)~";
  c.corps += trait("M100 175.33Q101.09 193.84 93.47 205.82", 0x8A3214, 1, 3.4f);
  constexpr std::array<CouleurSvg, 3> feuille{0xFFD98A, 0xF58A35, 0xC93F1E};
  forme_brillante(c,
                  "M100 13.09C113.07 35.96 165.33 65.36 165.33 112.18C165.33 155.73 122.87 182.96 100 190.58C77.13 "
                  "182.96 34.67 155.73 34.67 112.18C34.67 65.36 86.93 35.96 100 13.09Z",
                  feuille, 0xF07A2E, {2, 12, 196});
  c.corps += trait("M100 182.96L100 139.4M100 166.62Q81.49 163.36 69.51 149.2M100 166.62Q118.51 163.36 130.49 149.2",
                   0xFFFFFF, 0.32f, 2);
  c.corps += "</g>";
}

void hiver(CroquisSvg& c) {
  const auto bras = bras_du_flocon();
  constexpr std::array<ArretDeDegrade, 3> glace{
      {{0, 0xE6F7FF, 1}, {0.5f, 0x7CC6F2, 1}, {1, 0x4A9FE0, 1}}};
  const auto lin = degrade_lineaire(c, glace, 11, 201);
  c.corps += fmt::format(
      R"~(<path d="{}" fill="none" stroke="url(#{})" stroke-width="15" stroke-linecap="round" stroke-linejoin="round"/>)~",
      bras, lin);
  c.corps += trait(bras, 0xFFFFFF, 0.5f, 3);
  const auto lin2 = degrade_lineaire(c, glace, 60, 152);
  c.corps += fmt::format(
      R"~(<path d="M100 60L139.84 83L139.84 129L100 152L60.16 129L60.16 83Z" fill="url(#{})" stroke="#FFFFFF" stroke-opacity="0.7" stroke-width="2"/>)~",
      lin2);
}

}  // namespace

std::string rayons_du_soleil() {
  constexpr float base = 60.76f, controle = 85.26f, pointe = 98.0f, ecart = 0.13823f;
  std::string d = "M" + polaire(base, -108.0f * degre);
  for (int i = 0; i < 10; ++i) {
    const float theta = (static_cast<float>(i) * 36.0f - 90.0f) * degre;
    d += "Q" + polaire(controle, theta - ecart) + " " + polaire(pointe, theta);
    d += "Q" + polaire(controle, theta + ecart) + " " + polaire(base, theta + 18.0f * degre);
  }
  return d + "Z";
}

std::string bras_du_flocon() {
  std::string d;
  for (int i = 0; i < 6; ++i) {
    const float theta = (static_cast<float>(i) * 60.0f - 90.0f) * degre;
    const float cx = 100.0f, cy = 106.0f;
    const float bx = cx + 59.16f * std::cos(theta), by = cy + 59.16f * std::sin(theta);
    d += "M100 106L" + point(cx + 87.0f * std::cos(theta), cy + 87.0f * std::sin(theta));
    for (float cote : {-45.0f, 45.0f}) {
      const float a = theta + cote * degre;
      d += "M" + point(bx, by) + "L" + point(bx + 22.62f * std::cos(a), by + 22.62f * std::sin(a));
    }
  }
  return d;
}

void forme_brillante(CroquisSvg& c, std::string_view d, std::span<const CouleurSvg> couleurs, CouleurSvg lueur,
                     BoiteBrillante boite) {
  const auto flou = filtre_flou(c, 7.2f);
  c.corps += fmt::format(R"~(<path d="{}" fill="{}" opacity="0.55" filter="url(#{})"/>)~", d, couleur_svg(lueur), flou);
  std::vector<ArretDeDegrade> arrets;
  const auto n = couleurs.size();
  for (std::size_t k = 0; k < n; ++k) {
    arrets.push_back({n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.0f, couleurs[k], 1});
  }
  const auto rad = degrade_radial(c, arrets, boite.x + 0.42f * boite.taille, boite.y + 0.34f * boite.taille, 120);
  c.corps += fmt::format(R"~(<path d="{}" fill="url(#{})"/>)~", d, rad);
  const std::array<ArretDeDegrade, 2> reflet{{{0, 0xFFFFFF, 0.38f}, {1, 0xFFFFFF, 0}}};
  const auto lin = degrade_lineaire(c, reflet, boite.y, boite.y + 0.5f * boite.taille);
  c.corps += fmt::format(R"~(<path d="{}" fill="url(#{})"/>)~", d, lin);
  c.corps += fmt::format(R"~(<path d="{}" fill="none" stroke="#FFFFFF" stroke-opacity="0.5" stroke-width="1.6"/>)~", d);
}

void forme_saison(CroquisSvg& c, Saison saison) {
  switch (saison) {
    case Saison::Printemps: return printemps(c);
    case Saison::Ete: return ete(c);
    case Saison::Automne: return automne(c);
    case Saison::Hiver: return hiver(c);
  }
}

}  // namespace orvath::composants::zerval
