// Mixing, ground samples, glass fills, shadows and edge styles.

#include "kit/tone.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace orvath::kit {
namespace {

using cadriciel::cadre::Hsla;

Couleur rgb_de(const Hsla& h) { return cadriciel::cadre::bornee(h.en_rgb()); }

TEST(Melange, LeFacteurEstBorneEtLesAlphasSeMelangentToujours) {
  const Hsla a = Hsla::depuis_rgb(Couleur::rgb(0xC2410C)).avec_alpha(0.2f);
  const Hsla b = Hsla::depuis_rgb(Couleur::rgb(0x2F49C9)).avec_alpha(0.8f);
  const Hsla a_revu = Hsla::depuis_rgb(rgb_de(a)).avec_alpha(a.a);
  const Hsla b_revu = Hsla::depuis_rgb(rgb_de(b)).avec_alpha(b.a);
  EXPECT_EQ(mix_hsla(a, b, -1), a_revu);
  EXPECT_EQ(mix_hsla(a, b, 2), b_revu);
  const Hsla m = mix_hsla(a, a.avec_alpha(1.0f), 0.5f);
  EXPECT_FLOAT_EQ(m.a, 0.6f);
  EXPECT_EQ(rgb_de(m.avec_alpha(1)), rgb_de(a_revu.avec_alpha(1)));
}

TEST(Melange, UneCouleurHorsDeLIntervalleEstBorneeAvantLeMelange) {
  const Hsla trop_claire{0.3f, 0.5f, 1.2f, 1};
  const Hsla noir{0, 0, 0, 1};
  // Clamped to white, then halfway to black: mid grey.
  const Couleur m = rgb_de(mix_hsla(trop_claire, noir, 0.5f));
  EXPECT_FLOAT_EQ(m.r, 0.5f);
  EXPECT_FLOAT_EQ(m.v, 0.5f);
  EXPECT_FLOAT_EQ(m.b, 0.5f);
}

TEST(EchantillonsDuSol, UnArretDonneDeuxEchantillons) {
  PGroundSpec sol = sol_clair();
  sol.stops = {Couleur::rgb(0x336699)};
  sol.glow_strength = 0.5f;
  const Echantillons e = ground_samples(sol);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_DOUBLE_EQ(e[0].r, static_cast<double>(0x33 / 255.0f));
  EXPECT_DOUBLE_EQ(e[1].r, e[0].r * 0.5 + static_cast<double>(sol.glow.r) * 0.5);
}

TEST(EchantillonsDuSol, LaLueurDuSolClairEstSaPropreCouleur) {
  const Echantillons e = ground_samples(sol_clair());
  ASSERT_EQ(e.size(), 4u);
  const Couleur g = sol_clair().glow;
  EXPECT_EQ(e[3], (Echantillon{g.r, g.v, g.b}));
}

TEST(EchantillonsDuSol, UneLueurAMiCheminPrendLIndicePair) {
  // The glow at the centre puts p at exactly one half.
  for (const auto& [n, indice] : {std::pair{4, 2}, std::pair{6, 2}, std::pair{2, 0}}) {
    PGroundSpec sol = sol_clair();
    sol.glow_center[0] = sol.glow_center[1] = 0.5f;
    sol.glow_strength = 0;
    sol.stops.clear();
    for (int i = 0; i < n; ++i) sol.stops.push_back(Couleur{static_cast<float>(i) / 10.0f, 0, 0, 1});
    const Echantillons e = ground_samples(sol);
    EXPECT_DOUBLE_EQ(e.back().r, static_cast<double>(static_cast<float>(indice) / 10.0f)) << n << " arrêts";
  }
}

TEST(EchantillonsDuSol, CinqEchantillonsParEchantillonDuSousVerre) {
  const PTheme t = PTheme::built_in(false);
  const Echantillons e = glass_backdrop_samples(t, 0.5f);
  const Echantillons s = ground_samples(t.ground);
  ASSERT_EQ(e.size(), 5 * s.size());
  // The veiled sample, then under the thin glass (white at 0.46).
  EXPECT_DOUBLE_EQ(e[0].v, s[0].v * 0.5 + 1.0 * 0.5);
  EXPECT_NEAR(e[1].v, e[0].v * (1 - 0.46) + 0.46, 1e-6);
}

struct CasDeRemplissage {
  const char* nom;
  PTheme theme;
  PGlass verre;
  Hsla attendu;
};

TEST(Verre, Remplissages) {
  const PTheme clair = PTheme::built_in(false), sombre = PTheme::built_in(true);
  PTheme opaque = clair;
  opaque.opaque = true;
  PTheme vif_sombre = sombre;
  vif_sombre.ground.tone = PGroundTone::Vivid;
  const Hsla teinte{0.1f, 0.6f, 0.5f, 0.5f};
  const CasDeRemplissage cas[] = {
      {"panneau fin", clair, PGlass::panel(0), clair.palette.glass_thin},
      {"panneau régulier", clair, PGlass::panel(1), clair.palette.glass_regular},
      {"panneau épais", clair, PGlass::panel(7), clair.palette.glass_thick},
      {"levé", clair, PGlass::lifted(), clair.palette.light_color},
      {"page claire", clair, PGlass::pane(), clair.palette.glass_thick},
      {"page sombre", sombre, PGlass::pane(), Hsla{0, 0, 1, 0.12f}},
      {"page sombre vive", vif_sombre, PGlass::pane(), Hsla{0, 0, 1, 0.18f}},
      {"creux", clair, PGlass::inset(), clair.palette.light_color.fois_alpha(0.5f)},
      {"imbriqué", clair, PGlass::nested(), clair.palette.glass_thin},
      {"teinté", clair, PGlass::tinted(teinte), teinte.avec_alpha(0.5f * 0.86f)},
      // Opaque: the tint keeps its colour at full opacity, every other kind
      // is the base colour at 0.94.
      {"teinté opaque", opaque, PGlass::tinted(teinte), teinte.avec_alpha(1)},
      {"levé opaque", opaque, PGlass::lifted(), Hsla::depuis_rgb(Couleur::rgb(0xFFFFFF)).avec_alpha(0.94f)},
      {"page opaque", opaque, PGlass::pane(), Hsla::depuis_rgb(Couleur::rgb(0xFFFFFF)).avec_alpha(0.94f)},
  };
  for (const auto& c : cas) EXPECT_EQ(fill_color(c.verre, c.theme), c.attendu) << c.nom;
}

TEST(Verre, OmbresEtBords) {
  const PTheme clair = PTheme::built_in(false), sombre = PTheme::built_in(true);
  const PPalette& p = clair.palette;
  const auto panneau = glass_shadows(PGlass::panel(), clair, 0);
  ASSERT_EQ(panneau.size(), 2u);
  EXPECT_EQ(panneau[0], ombre(p.shadow_far, 0, 18, 20, -18));
  EXPECT_EQ(panneau[1], ombre(p.shadow_near, 0, 2, 3, -2));
  EXPECT_EQ(glass_edge_style(PGlass::panel(), clair, 0), std::nullopt);

  // A lifted glass inside another on the light ground: its shadow, then the
  // hairline; bare, neither.
  const auto dedans = glass_shadows(PGlass::lifted(), clair, 1);
  ASSERT_EQ(dedans.size(), 2u);
  EXPECT_EQ(dedans[0], ombre(p.shadow_mid, 0, 10, 13, -12));
  EXPECT_EQ(dedans[1], ombre(p.shadow_near, 0, 1, 1.5f, 0));
  EXPECT_TRUE(glass_shadows(PGlass::lifted(true), clair, 1).empty());

  // A bare panel inside glass: no shadow, edge style 2.
  EXPECT_TRUE(glass_shadows(PGlass::panel(1, true), clair, 1).empty());
  EXPECT_EQ(glass_edge_style(PGlass::panel(1, true), clair, 1), 2);
  EXPECT_EQ(glass_edge_style(PGlass::panel(1, true), clair, 0), 2);
  EXPECT_EQ(glass_edge_style(PGlass::nested(), clair, 2), 1);
  EXPECT_EQ(glass_edge_style(PGlass::nested(), clair, 0), std::nullopt);
  EXPECT_EQ(glass_edge_style(PGlass::inset(), clair, 1), 0);
  EXPECT_EQ(glass_edge_style(PGlass::pane(), clair, 1), std::nullopt);
  EXPECT_EQ(glass_edge_style(PGlass::tinted({}), clair, 1), std::nullopt);

  // Off a light ground, no edge at all, so no hairline.
  for (const PGlass& v : {PGlass::panel(), PGlass::lifted(), PGlass::inset(), PGlass::nested()}) {
    EXPECT_EQ(glass_edge_style(v, sombre, 1), std::nullopt);
    EXPECT_EQ(glass_shadows(v, sombre, 1).size(), kind_shadows(v, sombre).size());
  }
  for (const PGlass& v : {PGlass::pane(), PGlass::inset(), PGlass::nested(), PGlass::tinted({}, true)})
    EXPECT_TRUE(kind_shadows(v, clair).empty());
  EXPECT_EQ(kind_shadows(PGlass::tinted({}), clair).size(), 1u);
}

}  // namespace
}  // namespace orvath::kit
