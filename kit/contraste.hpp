#pragma once

// Readability: sRGB linearisation, relative luminance, contrast ratio, and
// the searches that choose text and tint colours so that they read at a
// ratio of at least 4.5 over the theme's ground, seen through its veil, its
// light layer and, for glass, the glass tint.
//
//   auto [fond, texte] = readable_text_color(app);   // a tinted glass fill and its text
//   Hsla secondaire = secondary_text_color(app);
//
// Nothing fails: every search ends on a defined fallback. Nothing is kept
// between calls, so a new theme counts at the next paint. GUI thread only.

#include <optional>
#include <utility>

#include "kit/theme.hpp"
#include "kit/tone.hpp"

namespace orvath::kit {

// The one threshold of every search.
inline constexpr double seuil_de_lecture = 4.5;

// White text, and the fixed dark ink (#0C1015) stored exactly so.
inline constexpr Hsla blanc_texte{0, 0, 1, 1};
inline constexpr Hsla encre_sombre{0.5925926f, 0.27272728f, 0.06470589f, 1};

// c / 12.92 up to 0.04045, else ((c + 0.055) / 1.055)^2.4.
double lineariser(double c);
// 0.2126 R + 0.7152 G, then + 0.0722 B, on linearised channels.
double luminance(double r, double v, double b);
double luminance(const Echantillon& e);
// The luminance of an HSLA colour's RGB, clamped to [0, 1].
double luminance(const Hsla& c);
// (lighter + 0.05) / (darker + 0.05).
double rapport_de_contraste(double a, double b);

struct ResultatDeContraste {
  Hsla couleur;
  double rapport = 0;
};

// The worst ratio of the colour over the samples (ratios that are not
// numbers are passed over; an empty list gives +∞).
ResultatDeContraste min_contrast(const Echantillons& echantillons, const Hsla& couleur);

// The better of white and the dark ink over the glass of that tint (the
// dark ink on a tie).
ResultatDeContraste glass_text_color(const Hsla& teinte, const PTheme& theme);
ResultatDeContraste glass_text_color(const Hsla& teinte, Application& app);

// A tinted glass fill and its text: the custom accent as is, else `accent`
// then `accent_strong` until one reads.
std::pair<Hsla, Hsla> readable_text_color(const PTheme& theme);
std::pair<Hsla, Hsla> readable_text_color(Application& app);

// The ink at the smallest opacity, from that of `ink_secondary` up, that
// reads over the veiled ground under half the light.
Hsla secondary_text_color(const PTheme& theme);
Hsla secondary_text_color(Application& app);

// The colour pulled toward the ink in twentieths until it reads (the ink
// itself when nothing does), over the ground under the light scaled by
// `facteur_de_lumiere` and the glass tint when given.
Hsla readable_tint(const Hsla& couleur, const std::optional<Hsla>& verre, float facteur_de_lumiere,
                   const PTheme& theme);
Hsla readable_tint(const Hsla& couleur, const std::optional<Hsla>& verre, float facteur_de_lumiere,
                   Application& app);

// The strongest white light, from 0.14 down to 0, under which the ink still
// reads; none when even no light fails.
std::optional<float> hover_light_alpha(const PTheme& theme);
std::optional<float> hover_light_alpha(Application& app);

// The strongest white veil, from 0.14 down in hundredths, under which the
// glass text (the ink) still reads at 4.5 on every ground sample; 0 when
// none does.
float legibility_veil_strength(const PTheme& theme);
float legibility_veil_strength(Application& app);

}  // namespace orvath::kit
