// The contrast arithmetic and the readability searches, with their
// fallbacks.

#include "kit/contraste.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvath::kit {
namespace {

using cadriciel::cadre::Hsla;

PTheme sans_arrets(PTheme t) {
  t.ground.stops.clear();
  return t;
}

TEST(Contraste, RapportsDeReference) {
  EXPECT_NEAR(rapport_de_contraste(luminance(encre_sombre), 1.0), 19.08, 0.005);
  EXPECT_DOUBLE_EQ(rapport_de_contraste(luminance(blanc_texte), 0.0), 21.0);
  // The dark ink is #0C1015.
  const Couleur c = encre_sombre.en_rgb();
  EXPECT_EQ(std::lround(c.r * 255), 12);
  EXPECT_EQ(std::lround(c.v * 255), 16);
  EXPECT_EQ(std::lround(c.b * 255), 21);
  // The threshold between the two formulas' branches is 0.04045.
  EXPECT_DOUBLE_EQ(lineariser(0.04045), 0.04045 / 12.92);
  EXPECT_DOUBLE_EQ(lineariser(0.04), 0.04 / 12.92);
}

TEST(Contraste, LePireRapportPasseLesNonNombres) {
  const Echantillons e{{1, 1, 1}, {std::nan(""), 0, 0}, {0.5, 0.5, 0.5}};
  const auto r = min_contrast(e, encre_sombre);
  EXPECT_DOUBLE_EQ(r.rapport, rapport_de_contraste(luminance(encre_sombre), luminance(0.5, 0.5, 0.5)));
  EXPECT_EQ(r.couleur, encre_sombre);
  EXPECT_EQ(min_contrast({}, blanc_texte).rapport, std::numeric_limits<double>::infinity());
}

TEST(Contraste, SansEchantillonChaqueRechercheAccepteSonPremierCandidat) {
  const PTheme t = sans_arrets(PTheme::built_in(false));
  const auto [teinte, texte] = readable_text_color(t);
  EXPECT_EQ(teinte, t.palette.accent);
  // White and the dark ink tie (both infinite): the dark ink.
  EXPECT_EQ(texte, encre_sombre);
  EXPECT_EQ(secondary_text_color(t), t.palette.ink.avec_alpha(0.62f));
  const Hsla rouge{0, 1, 0.5f, 1};
  EXPECT_EQ(readable_tint(rouge, std::nullopt, 1, t), mix_hsla(rouge, t.palette.ink.avec_alpha(1), 0));
  EXPECT_EQ(hover_light_alpha(t), 0.14f);
}

TEST(Contraste, LAccentPersonnelEstRenduSansEssai) {
  PTheme t = PTheme::built_in(false);
  t.custom_accent = PCustomAccent{Couleur::rgb(0xFFFF00), Couleur::rgb(0xFFFF00), Couleur::rgb(0xFFFFFF), 0.1f};
  t.palette.accent = Hsla::depuis_rgb(Couleur::rgb(0xFFFF00));
  // White on yellow reads at about 1.07: returned all the same.
  const auto [teinte, texte] = readable_text_color(t);
  EXPECT_EQ(teinte, t.palette.accent);
  EXPECT_EQ(texte, Hsla::depuis_rgb(Couleur::rgb(0xFFFFFF)));
}

TEST(Contraste, LesTeintesDuThemeClairEtDuSombre) {
  // On the light ground the orange accent, lightened by the ground under
  // its glass, falls short of 4.5 under white: the stronger one is taken.
  // On the dark ground the lighter accent takes the dark ink.
  const PTheme clair = PTheme::built_in(false), sombre = PTheme::built_in(true);
  EXPECT_LT(glass_text_color(clair.palette.accent, clair).rapport, 4.5);
  const auto [tc, xc] = readable_text_color(clair);
  EXPECT_EQ(tc, clair.palette.accent_strong);
  EXPECT_EQ(xc, blanc_texte);
  EXPECT_GE(glass_text_color(tc, clair).rapport, 4.5);
  const auto [ts, xs] = readable_text_color(sombre);
  EXPECT_EQ(xs, encre_sombre);
  (void)ts;
}

TEST(Contraste, OpaciteSecondaire) {
  PTheme t = PTheme::built_in(false);
  // 0.62 starts at 62 and reads there on the light ground.
  EXPECT_EQ(secondary_text_color(t).a, 0.62f);
  for (float depart : {1.0f, 1.3f}) {
    t.palette.ink_secondary.a = depart;
    EXPECT_EQ(secondary_text_color(t).a, 1.0f) << depart;
  }
  // Starting low climbs to the first opacity that reads.
  t.palette.ink_secondary.a = 0.1f;
  const float trouvee = secondary_text_color(t).a;
  EXPECT_GT(trouvee, 0.1f);
  EXPECT_LE(trouvee, 0.62f);
}

TEST(Contraste, TeinteLisible) {
  const PTheme t = PTheme::built_in(false);
  // The theme's danger text reads as is.
  EXPECT_EQ(readable_tint(t.palette.danger_text, std::nullopt, 0.5f, t),
            mix_hsla(t.palette.danger_text, t.palette.ink.avec_alpha(1), 0));
  // A pale yellow is pulled toward the ink until it reads.
  const Hsla jaune = Hsla::depuis_rgb(Couleur::rgb(0xFFF59D));
  const Hsla tiree = readable_tint(jaune, std::nullopt, 1, t);
  EXPECT_NE(tiree, jaune);
  EXPECT_GE(min_contrast(Echantillons{{1, 1, 1}}, tiree).rapport, 4.5);
  // Under an opaque mid-grey glass neither a lighter grey nor the ink, nor
  // anything between them, reads: the ink.
  const Hsla gris = Hsla::depuis_rgb(Couleur::rgb(0x666666));
  EXPECT_EQ(readable_tint(Hsla::depuis_rgb(Couleur::rgb(0x888888)), gris, 0, t), t.palette.ink.avec_alpha(1));
}

TEST(Contraste, LumiereDeSurvol) {
  PTheme t = PTheme::built_in(false);
  const auto a = hover_light_alpha(t);
  ASSERT_TRUE(a);
  EXPECT_GE(*a, 0.0f);
  EXPECT_LE(*a, 0.14f);
  // The ink fails on its own colour even without any light: none.
  t.ground.stops = {Couleur::rgb(0x10151C)};
  t.ground.glow = Couleur::rgb(0x10151C);
  t.light = 0;
  EXPECT_EQ(hover_light_alpha(t), std::nullopt);
}

}  // namespace
}  // namespace orvath::kit
