#include "bureau/composants/zerval/croquis_svg.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

namespace orvath::composants::zerval {

std::string nombre_svg(float x) {
  if (!std::isfinite(x)) return "0";
  // The 32-bit real is exact in a double, and so is its product by 100
  // (24 + 7 significant bits): the rounding sees the exact value.
  const double centiemes = std::nearbyint(static_cast<double>(x) * 100.0);
  if (centiemes == 0) return "0";
  const bool negatif = centiemes < 0;
  const auto n = static_cast<std::uint64_t>(std::fabs(centiemes));
  std::string t = negatif ? "-" : "";
  t += fmt::format("{}", n / 100);
  const auto reste = n % 100;
  if (reste != 0) {
    t += '.';
    t += static_cast<char>('0' + reste / 10);
    if (reste % 10 != 0) t += static_cast<char>('0' + reste % 10);
  }
  return t;
}

std::string nombre_court(float x) {
  char tampon[64];
  auto r = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::fixed);
  std::string t(tampon, r.ptr);
  if (t == "-0") t = "0";
  return t;
}

std::string couleur_svg(CouleurSvg c) { return fmt::format("#{:06X}", c & 0xFFFFFFu); }

std::string cercle(CouleurSvg couleur, float cx, float cy, float r, float opacite) {
  return fmt::format(R"~(<circle cx="{}" cy="{}" r="{}" fill="{}" fill-opacity="{}"/>)~", nombre_svg(cx),
                     nombre_svg(cy), nombre_svg(r), couleur_svg(couleur), nombre_svg(opacite));
}

std::string ellipse(CouleurSvg couleur, float cx, float cy, float largeur, float hauteur) {
  return fmt::format(R"~(<ellipse cx="{}" cy="{}" rx="{}" ry="{}" fill="{}" fill-opacity="1"/>)~", nombre_svg(cx),
                     nombre_svg(cy), nombre_svg(largeur / 2), nombre_svg(hauteur / 2), couleur_svg(couleur));
}

std::string trait(std::string_view d, CouleurSvg couleur, float opacite, float epaisseur) {
  return fmt::format(
      R"~(<path d="{}" fill="none" stroke="{}" stroke-opacity="{}" stroke-width="{}" stroke-linecap="round" stroke-linejoin="round"/>)~",
      d, couleur_svg(couleur), nombre_svg(opacite), nombre_svg(epaisseur));
}

namespace {

std::string nouvel_id(CroquisSvg& c, std::string_view prefixe) {
  ++c.compteur;
  return fmt::format("{}{}", prefixe, c.compteur);
}

}  // namespace

std::string filtre_flou(CroquisSvg& c, float ecart) {
  auto id = nouvel_id(c, "flou");
  c.defs += fmt::format(
      R"~(<filter id="{}" x="-60%" y="-60%" width="220%" height="220%"><feGaussianBlur stdDeviation="{}"/></filter>)~", id,
      nombre_svg(ecart));
  return id;
}

std::string filtre_pale(CroquisSvg& c) {
  auto id = nouvel_id(c, "pale");
  c.defs += fmt::format(R"~(<filter id="{}"><feColorMatrix type="saturate" values="0.45"/></filter>)~", id);
  return id;
}

std::string filtre_ombre(CroquisSvg& c) {
  auto id = nouvel_id(c, "ombre");
  // A drop shadow (offset 0, 1; deviation 1.2; black at 0.12) written with the
  // SVG 1.1 primitives: Debian's librsvg does not render <feDropShadow> and
  // drops the element that refers to it.
  c.defs += fmt::format(
      R"~(<filter id="{}" x="-30%" y="-30%" width="160%" height="180%"><feGaussianBlur in="SourceAlpha" stdDeviation="1.2"/><feOffset dx="0" dy="1" result="decale"/><feFlood flood-color="#000000" flood-opacity="0.12"/><feComposite in2="decale" operator="in"/><feMerge><feMergeNode/><feMergeNode in="SourceGraphic"/></feMerge></filter>)~",
      id);
  return id;
}

void arrets_de_degrade(CroquisSvg& c, std::span<const ArretDeDegrade> arrets) {
  for (const auto& a : arrets) {
    c.defs += fmt::format(R"~(<stop offset="{}" stop-color="{}" stop-opacity="{}"/>)~", nombre_svg(a.offset),
                          couleur_svg(a.couleur), nombre_svg(a.opacite));
  }
}

std::string degrade_lineaire(CroquisSvg& c, std::span<const ArretDeDegrade> arrets, float y1, float y2) {
  auto id = nouvel_id(c, "lin");
  c.defs += fmt::format(R"~(<linearGradient id="{}" gradientUnits="userSpaceOnUse" x1="0" y1="{}" x2="0" y2="{}">)~", id,
                        nombre_svg(y1), nombre_svg(y2));
  arrets_de_degrade(c, arrets);
  c.defs += "</linearGradient>";
  return id;
}

std::string degrade_radial(CroquisSvg& c, std::span<const ArretDeDegrade> arrets, float cx, float cy, float r) {
  auto id = nouvel_id(c, "rad");
  c.defs += fmt::format(R"~(<radialGradient id="{}" gradientUnits="userSpaceOnUse" cx="{}" cy="{}" r="{}">)~", id,
                        nombre_svg(cx), nombre_svg(cy), nombre_svg(r));
  arrets_de_degrade(c, arrets);
  c.defs += "</radialGradient>";
  return id;
}

std::string document_svg(CroquisSvg&& c, std::string_view viewbox, float largeur, float hauteur) {
  CroquisSvg pris = std::move(c);
  return fmt::format(R"~(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{}" viewBox="{}"><defs>{}</defs>{}</svg>)~",
                     nombre_svg(largeur), nombre_svg(hauteur), viewbox, pris.defs, pris.corps);
}

}  // namespace orvath::composants::zerval
