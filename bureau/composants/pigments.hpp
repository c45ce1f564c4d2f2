#pragma once

// Colour helpers shared by the components: WCAG contrast, the readable ink
// on a colour, shades toward white or black, the readable mix of a card's
// colours, and the theme's tones for names and accents drawn on the list
// colour. Colours passed between components are 0xRRGGBB in 32-bit words.
//
//   double r = contraste(0x5865F2, 0xFFFFFF);
//   Hsla fond = nuancer_couleur(teinte, 0.18f);
//
// Pure, except the theme readers (GUI thread).

#include <cstdint>

#include "cadriciel/cadre/app/application.hpp"
#include "cadriciel/cadre/scene/hsla.hpp"
#include "kit/theme.hpp"

namespace orvath::composants {

using cadriciel::cadre::Hsla;

// Relative luminance: each channel c = byte / 255 linearised (c / 12.92 at
// most 0.03928, else ((c + 0.055) / 1.055)^2.4), 0.2126 R + 0.7152 G +
// 0.0722 B.
double luminance_wcag(std::uint32_t rgb);
// (lighter + 0.05) / (darker + 0.05), from 1 to 21.
double contraste(std::uint32_t a, std::uint32_t b);
inline double rapport_de_contraste(std::uint32_t a, std::uint32_t b) { return contraste(a, b); }
// The light ink E7EBF1 reads at least as well as the dark ink 10151C.
bool encre_claire_lisible(std::uint32_t rgb);

// A colour back to 0xRRGGBB: channels clamped to [0, 1], rounded to bytes.
std::uint32_t rgb_de(const Hsla& c);

// The colour mixed `facteur` toward white (≥ 0) or −`facteur` toward black,
// through the kit's HSLA mix (clamped to a full mix).
Hsla nuancer_couleur(std::uint32_t rgb, float facteur);
inline Hsla ton_de_couleur(std::uint32_t rgb, float facteur) { return nuancer_couleur(rgb, facteur); }

// The smallest fraction t (13 evaluations of a bisection) by which a card's
// colours A and B must be mixed toward a neutral for its text to read at
// 4.5:1: 0 when they already do, 1 when nothing does.
float melange_lisible(std::uint32_t a, std::uint32_t b);

// A theme tone: a colour and the factor by which the list colour is mixed
// toward it.
struct TonDeTheme {
  Hsla couleur;
  float facteur = 0;
};
// The member-name tone, and the accent tones (kind 2: the second, any
// other kind the first).
TonDeTheme ton_des_noms(const kit::PTheme& theme);
TonDeTheme ton_d_accent(const kit::PTheme& theme, std::uint8_t genre);
// The theme's list colour (its palette's first colour) as 0xRRGGBB.
std::uint32_t couleur_de_liste(const kit::PTheme& theme);

// The colour of text drawn on the list colour: the list colour mixed toward
// the selected accent tone by its factor.
std::uint32_t couleur_sur_fond(std::uint8_t genre, const kit::PTheme& theme);
std::uint32_t couleur_sur_fond(std::uint8_t genre, cadriciel::cadre::Application& app);
inline std::uint32_t teinte_de_theme(std::uint8_t genre, cadriciel::cadre::Application& app) {
  return couleur_sur_fond(genre, app);
}
// The default colour of a member's name: the list colour mixed toward the
// member-name tone.
std::uint32_t couleur_de_nom(const kit::PTheme& theme);

}  // namespace orvath::composants
