#include "bureau/composants/pigments.hpp"

#include <algorithm>
#include <cmath>

#include "kit/tone.hpp"

namespace orvath::composants {

namespace cadre = cadriciel::cadre;

namespace {

double lineaire(std::uint32_t octet) {
  const double c = static_cast<double>(octet & 0xFF) / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Hsla depuis(std::uint32_t rgb) { return Hsla::depuis_rgb(cadre::Couleur::rgb(rgb & 0xFFFFFF)); }

std::uint8_t octet(float c) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(static_cast<double>(c), 0.0, 1.0) * 255.0));
}

// A channel mix of the card's colours toward a neutral, per the card's rule.
std::uint32_t vers(std::uint32_t a, std::uint32_t y, double t) {
  std::uint32_t r = 0;
  for (int decalage = 16; decalage >= 0; decalage -= 8) {
    const double ca = static_cast<double>((a >> decalage) & 0xFF) / 255.0;
    const double cy = static_cast<double>((y >> decalage) & 0xFF) / 255.0;
    const double c = std::clamp(ca + (cy - ca) * t, 0.0, 1.0);
    r |= static_cast<std::uint32_t>(std::round(c * 255.0)) << decalage;
  }
  return r;
}

}  // namespace

double luminance_wcag(std::uint32_t rgb) {
  return 0.2126 * lineaire(rgb >> 16) + 0.7152 * lineaire(rgb >> 8) + 0.0722 * lineaire(rgb);
}

double contraste(std::uint32_t a, std::uint32_t b) {
  const double la = luminance_wcag(a), lb = luminance_wcag(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool encre_claire_lisible(std::uint32_t rgb) { return contraste(0xE7EBF1, rgb) >= contraste(0x10151C, rgb); }

std::uint32_t rgb_de(const Hsla& c) {
  const cadre::Couleur r = c.en_rgb();
  return (std::uint32_t{octet(r.r)} << 16) | (std::uint32_t{octet(r.v)} << 8) | octet(r.b);
}

Hsla nuancer_couleur(std::uint32_t rgb, float facteur) {
  const Hsla c = depuis(rgb).avec_alpha(1);
  if (facteur >= 0) return kit::mix_hsla(c, Hsla{0, 0, 1, 1}, facteur);
  return kit::mix_hsla(c, Hsla{0, 0, 0, 1}, -facteur);
}

float melange_lisible(std::uint32_t a, std::uint32_t b) {
  const bool claire = encre_claire_lisible(b);
  const std::uint32_t x = claire ? 0xE7EBF1 : 0x10151C;
  const std::uint32_t y = claire ? 0x11161C : 0xEFF2F5;
  const auto lisible = [&](double t) { return contraste(x, vers(a, y, t)) >= 4.5 && contraste(x, vers(b, y, t)) >= 4.5; };
  if (lisible(0)) return 0;
  double bas = 0.5, haut = 1;
  if (lisible(0.5)) {
    bas = 0;
    haut = 0.5;
  }
  for (int i = 0; i < 11; ++i) {
    const double milieu = (bas + haut) / 2;
    if (lisible(milieu)) haut = milieu;
    else bas = milieu;
  }
  return static_cast<float>(haut);
}

// The tones are drawn from the theme's own ink and accent: a name reads
// like the text, the accents like the accent, each leaving a little of the
// list colour in.
TonDeTheme ton_des_noms(const kit::PTheme& theme) { return {theme.palette.ink.avec_alpha(1), 0.86f}; }

TonDeTheme ton_d_accent(const kit::PTheme& theme, std::uint8_t genre) {
  if (genre == 2) return {theme.palette.accent_strong.avec_alpha(1), 0.9f};
  return {theme.palette.accent.avec_alpha(1), 0.82f};
}

std::uint32_t couleur_de_liste(const kit::PTheme& theme) { return rgb_de(theme.palette.background.avec_alpha(1)); }

std::uint32_t couleur_sur_fond(std::uint8_t genre, const kit::PTheme& theme) {
  const TonDeTheme ton = ton_d_accent(theme, genre);
  return rgb_de(kit::mix_hsla(depuis(couleur_de_liste(theme)).avec_alpha(1), ton.couleur, ton.facteur));
}

std::uint32_t couleur_sur_fond(std::uint8_t genre, cadre::Application& app) {
  return couleur_sur_fond(genre, kit::PTheme::global(app));
}

std::uint32_t couleur_de_nom(const kit::PTheme& theme) {
  const TonDeTheme ton = ton_des_noms(theme);
  return rgb_de(kit::mix_hsla(depuis(couleur_de_liste(theme)).avec_alpha(1), ton.couleur, ton.facteur));
}

}  // namespace orvath::composants
