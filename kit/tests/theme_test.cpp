// The built-in palettes read back as the table's colours, the theme
// installed at start, and the themes fitted to a ground or an accent.

#include "kit/theme.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cadriciel/cadre/actions/carte_des_touches.hpp"
#include "cadriciel/plateforme/essai/plateforme_essai.hpp"
#include "kit/contraste.hpp"
#include "kit/tone.hpp"

namespace orvath::kit {
namespace {

using cadriciel::cadre::Hsla;

// The colour as 0xRRGGBB, each channel rounded to the nearest byte, and
// its alpha.
std::uint32_t octets(const Hsla& c) {
  const Couleur r = cadriciel::cadre::bornee(c.en_rgb());
  auto o = [](float x) { return static_cast<std::uint32_t>(std::lround(x * 255.0f)); };
  return (o(r.r) << 16) | (o(r.v) << 8) | o(r.b);
}

struct Ligne {
  const char* nom;
  Hsla PPalette::*champ;
  std::uint32_t clair;
  float alpha_clair;
  std::uint32_t sombre;
  float alpha_sombre;
};

constexpr std::uint32_t encre_c = 0x10151C, encre_s = 0xE7EBF1;

const Ligne palette[] = {
    {"background", &PPalette::background, 0xEFF2F5, 1, 0x11161C, 1},
    {"surface", &PPalette::surface, 0xFFFFFF, 1, 0x181F27, 1},
    {"surface_sunken", &PPalette::surface_sunken, 0xE4E8ED, 1, 0x181F27, 1},
    {"hover", &PPalette::hover, encre_c, 0.07f, encre_s, 0.07f},
    {"pressed", &PPalette::pressed, encre_c, 0.14f, encre_s, 0.14f},
    {"track", &PPalette::track, 0xDCE2E9, 1, 0x28323D, 1},
    {"outline", &PPalette::outline, 0x7D8794, 1, 0x646C77, 1},
    {"divider", &PPalette::divider, 0xCFD5DC, 1, 0xCDD7E6, 0.12f},
    {"rim_light", &PPalette::rim_light, 0xFFFFFF, 0.6f, 0xFFFFFF, 0.08f},
    {"shade_strong", &PPalette::shade_strong, 0x000000, 0.14f, 0x000000, 0.5f},
    {"shade", &PPalette::shade, 0x000000, 0.08f, 0x000000, 0.32f},
    {"rim_light_soft", &PPalette::rim_light_soft, 0xFFFFFF, 0.55f, 0xFFFFFF, 0.04f},
    {"scrim", &PPalette::scrim, 0x000000, 0.09f, 0x000000, 0.35f},
    {"text", &PPalette::text, 0x10151C, 1, 0xE7EBF1, 1},
    {"text_secondary", &PPalette::text_secondary, 0x404954, 1, 0xB8BFCA, 1},
    {"text_tertiary", &PPalette::text_tertiary, 0x4A525F, 1, 0xA1A9B5, 1},
    {"primary", &PPalette::primary, 0x10151C, 1, 0xE7EBF1, 1},
    {"primary_pressed", &PPalette::primary_pressed, 0x383D43, 1, 0xC0C5CB, 1},
    {"on_primary", &PPalette::on_primary, 0xFFFFFF, 1, 0x0C1015, 1},
    {"accent", &PPalette::accent, 0xC2410C, 1, 0xF0622A, 1},
    {"accent_strong", &PPalette::accent_strong, 0xA8360A, 1, 0xFF9469, 1},
    {"success", &PPalette::success, 0x15805D, 1, 0x3FBF95, 1},
    {"warning", &PPalette::warning, 0x9A5B04, 1, 0xF5B13D, 1},
    {"danger", &PPalette::danger, 0xC23A32, 1, 0xF2857D, 1},
    {"info", &PPalette::info, 0x2F49C9, 1, 0x8B9BFF, 1},
    {"on_status", &PPalette::on_status, 0x0B0F14, 1, 0x0B0F14, 1},
    {"success_deep", &PPalette::success_deep, 0x0C523B, 1, 0x7ED4B8, 1},
    {"warning_deep", &PPalette::warning_deep, 0x6A3E03, 1, 0xF6B649, 1},
    {"danger_deep", &PPalette::danger_deep, 0x842822, 1, 0xF7AEAA, 1},
    {"info_deep", &PPalette::info_deep, 0x283DA8, 1, 0xB3BEFF, 1},
    {"success_text", &PPalette::success_text, 0x0D5D43, 1, 0x3FBF95, 1},
    {"warning_text", &PPalette::warning_text, 0x774603, 1, 0xF5B13D, 1},
    {"danger_text", &PPalette::danger_text, 0x942C26, 1, 0xF38C85, 1},
    {"info_text", &PPalette::info_text, 0x283DA8, 1, 0xB3BEFF, 1},
    {"accent_soft", &PPalette::accent_soft, 0xC2410C, 0.10f, 0xF0622A, 0.16f},
    {"ink_faint", &PPalette::ink_faint, encre_c, 0.035f, encre_s, 0.045f},
    {"ink", &PPalette::ink, encre_c, 1, encre_s, 1},
    {"ink_secondary", &PPalette::ink_secondary, encre_c, 0.62f, encre_s, 0.62f},
    {"ink_tertiary", &PPalette::ink_tertiary, encre_c, 0.47f, encre_s, 0.42f},
    {"veil_color", &PPalette::veil_color, 0xFFFFFF, 0, 0x161C24, 0},
    {"glass_thin", &PPalette::glass_thin, 0xFFFFFF, 0.46f, 0x161C24, 0.42f},
    {"glass_regular", &PPalette::glass_regular, 0xFFFFFF, 0.68f, 0x161C24, 0.62f},
    {"glass_thick", &PPalette::glass_thick, 0xFFFFFF, 0.88f, 0x161C24, 0.86f},
    {"light_color", &PPalette::light_color, 0xFFFFFF, 0.26f, 0xFFFFFF, 0.07f},
    {"white_wash_1", &PPalette::white_wash_1, 0xFFFFFF, 0.85f, 0xFFFFFF, 0.09f},
    {"white_wash_2", &PPalette::white_wash_2, 0xFFFFFF, 0.5f, 0xFFFFFF, 0.06f},
    {"white_wash_3", &PPalette::white_wash_3, 0xFFFFFF, 0.95f, 0xFFFFFF, 0.42f},
    {"white_wash_4", &PPalette::white_wash_4, 0xFFFFFF, 0.35f, 0xFFFFFF, 0.08f},
    {"shadow_far", &PPalette::shadow_far, 0x182030, 0.27f, 0x000000, 0.6f},
    {"shadow_near", &PPalette::shadow_near, 0x182030, 0.10f, 0x000000, 0.3f},
    {"shadow_mid", &PPalette::shadow_mid, 0x182030, 0.26f, 0x000000, 0.45f},
    {"thin_rim", &PPalette::thin_rim, 0x182030, 0.10f, 0x000000, 0.4f},
};

TEST(Palettes, ChaqueCouleurSeRelitCommeLaTable) {
  const PTheme clair = PTheme::built_in(false), sombre = PTheme::built_in(true);
  for (const Ligne& l : palette) {
    EXPECT_EQ(octets(clair.palette.*l.champ), l.clair) << l.nom << " (clair)";
    EXPECT_EQ((clair.palette.*l.champ).a, l.alpha_clair) << l.nom << " (clair)";
    EXPECT_EQ(octets(sombre.palette.*l.champ), l.sombre) << l.nom << " (sombre)";
    EXPECT_EQ((sombre.palette.*l.champ).a, l.alpha_sombre) << l.nom << " (sombre)";
  }
  struct Rim {
    PRims PPalette::*rims;
    float clair[3], sombre[3];
    float inset;
  };
  for (const auto& r : {Rim{&PPalette::panel_rims, {0.55f, 0.32f, 0.18f}, {0.16f, 0.09f, 0.05f}, 0},
                        Rim{&PPalette::control_rims, {0.7f, 0.45f, 0.35f}, {0.35f, 0.22f, 0.1f}, 0}}) {
    const PRims& c = clair.palette.*r.rims;
    const PRims& s = sombre.palette.*r.rims;
    EXPECT_EQ(octets(c.top), 0xFFFFFFu);
    EXPECT_EQ(octets(s.sheen), 0xFFFFFFu);
    EXPECT_EQ(c.top.a, r.clair[0]);
    EXPECT_EQ(c.bottom.a, r.clair[1]);
    EXPECT_EQ(c.sheen.a, r.clair[2]);
    EXPECT_EQ(s.top.a, r.sombre[0]);
    EXPECT_EQ(s.bottom.a, r.sombre[1]);
    EXPECT_EQ(s.sheen.a, r.sombre[2]);
  }
}

TEST(Palettes, LesJeuxDeControlesEtLesNombres) {
  const PTheme clair = PTheme::built_in(false), sombre = PTheme::built_in(true);
  EXPECT_EQ(clair.night, sombre.night);
  EXPECT_EQ(octets(clair.night.fill), 0x0B0F14u);
  EXPECT_EQ(clair.night.border_soft.a, 0.7f);
  EXPECT_EQ(octets(clair.night.pressed), 0xE7EBF1u);
  EXPECT_EQ(clair.night.pressed.a, 0.12f);
  // The ink at 0, 1, secondary, tertiary, 0.14, 0, 0.06, 0.10 and 0.12.
  for (const PTheme* t : {&clair, &sombre}) {
    const Hsla encre = Hsla::depuis_rgb(t->ink_rgba);
    const float tertiaire = t->dark ? 0.42f : 0.47f;
    EXPECT_EQ(t->glass_ink, (PControlColors{encre.avec_alpha(0), encre.avec_alpha(1), encre.avec_alpha(0.62f),
                                            encre.avec_alpha(tertiaire), encre.avec_alpha(0.14f), encre.avec_alpha(0),
                                            encre.avec_alpha(0.06f), encre.avec_alpha(0.10f),
                                            encre.avec_alpha(0.12f)}));
    EXPECT_EQ(t->veil, 0.0f);
    EXPECT_EQ(t->secondary_alpha, 0.62f);
    EXPECT_FALSE(t->custom_accent || t->custom_ground || t->reduced_motion || t->opaque || t->flat_mode);
  }
  EXPECT_EQ(clair.ink_rgba, Couleur::rgb(0x10151C));
  EXPECT_EQ(sombre.ink_rgba, Couleur::rgb(0xE7EBF1));
  EXPECT_EQ(clair.shadow_rgba, Couleur::rgb(0x182030));
  EXPECT_EQ(sombre.shadow_rgba, Couleur::rgb(0x000000));
  EXPECT_EQ(clair.light, 0.26f);
  EXPECT_EQ(sombre.light, 0.07f);
  EXPECT_EQ(clair.tertiary_alpha, 0.47f);
  EXPECT_EQ(sombre.tertiary_alpha, 0.42f);
  EXPECT_TRUE(sombre.dark && sombre.ground.dark && sombre.ground.tone == PGroundTone::Dark);
  EXPECT_FALSE(clair.dark || clair.ground.dark);
  EXPECT_EQ(clair.ground.name, "light");
  EXPECT_EQ(sombre.ground.stops.size(), 3u);
  EXPECT_EQ(sombre.ground.stops[2], Couleur::rgb(0x13283A));
}

TEST(InstallationDuTheme, LeThemeInstalleEstLaPaletteClaireEtLesTouchesDuChampSontLiees) {
  auto plateforme = cadriciel::plateforme::essai::PlateformeEssai::creer();
  ASSERT_TRUE(plateforme);
  cadriciel::cadre::Application app(**plateforme);
  install_theme(app);
  EXPECT_EQ(PTheme::global(app), PTheme::built_in(false));
  const auto* carte = app.global<cadriciel::cadre::CarteDesTouches>();
  ASSERT_NE(carte, nullptr);
  ASSERT_EQ(carte->liaisons().size(), 25u);
  EXPECT_EQ(carte->liaisons()[0].action, "p_text_input::Backspace");
  EXPECT_EQ(carte->liaisons()[24].action, "p_text_input::DeleteWordLeft");
  EXPECT_EQ(carte->liaisons()[19].contexte->texte(), "PTextInput");
}

TEST(InstallationDuTheme, LireLeThemeAvantSonInstallationArreteLeProgramme) {
  EXPECT_DEATH(
      {
        auto plateforme = cadriciel::plateforme::essai::PlateformeEssai::creer();
        cadriciel::cadre::Application app(**plateforme);
        (void)PTheme::global(app);
      },
      "orvath::kit::PTheme");
}

// ---- the theme fitted to a ground

TEST(ThemeDuSol, LesSolsIntegresDonnentLesPalettesSaufLesTextesSecondaires) {
  for (bool sombre : {false, true}) {
    const PTheme integre = PTheme::built_in(sombre);
    const PTheme ajuste = PTheme::from_ground(integre.ground);
    PTheme attendu = integre;
    const Hsla encre = Hsla::depuis_rgb(integre.ink_rgba);
    attendu.palette.text_secondary = encre.avec_alpha(0.62f);
    attendu.palette.text_tertiary = encre.avec_alpha(sombre ? 0.42f : 0.47f);
    attendu.custom_ground = true;
    EXPECT_EQ(ajuste, attendu) << (sombre ? "sombre" : "clair");
  }
}

TEST(ThemeDuSol, AjustementsDeLEncre) {
  struct Cas {
    const char* nom;
    PGroundSpec sol;
    AjustementDEncre attendu;
  };
  PGroundSpec blanc_sur_clair = sol_clair();
  blanc_sur_clair.ink = Couleur::rgb(0xFFFFFF);
  const Cas cas[] = {
      {"clair", sol_clair(), {Couleur::rgb(0x10151C), 0.0f, 0.62f, 0.47f, 0.26f}},
      {"sombre", sol_sombre(), {Couleur::rgb(0xE7EBF1), 0.0f, 0.62f, 0.42f, 0.07f}},
      // White ink can never read on the white base: the fit gives up.
      {"encre blanche", blanc_sur_clair, {Couleur::rgb(0xFFFFFF), 1.0f, 0.8f, 0.64f, 0.0f}},
  };
  for (const Cas& c : cas) EXPECT_EQ(ajuster_l_encre(c.sol), c.attendu) << c.nom;
}

TEST(ThemeDuSol, LOmbreVientDeLArretLePlusSombre) {
  PGroundSpec sol = sol_clair();
  sol.shadow.reset();
  EXPECT_EQ(couleur_d_ombre(sol), Couleur::rgb(0x42454A));
  const PTheme t = PTheme::from_ground(sol);
  EXPECT_EQ(t.shadow_rgba, Couleur::rgb(0x42454A));
  EXPECT_EQ(octets(t.palette.shadow_far), 0x42454Au);
  EXPECT_EQ(t.palette.shadow_far.a, 0.27f);
  // An imposed shadow wins.
  EXPECT_EQ(couleur_d_ombre(sol_clair()), Couleur::rgb(0x182030));
}

TEST(ThemeDuSol, LeTonVifNeChangeQueLesOpacitesDuTon) {
  PGroundSpec vif = sol_clair();
  vif.tone = PGroundTone::Vivid;
  const PTheme a = PTheme::from_ground(sol_clair()), b = PTheme::from_ground(vif);
  PTheme attendu = a;
  attendu.ground.tone = PGroundTone::Vivid;
  const Hsla base = Hsla::depuis_rgb(Couleur::rgb(0xFFFFFF)), blanc{0, 0, 1, 1};
  const Hsla ombre = Hsla::depuis_rgb(Couleur::rgb(0x182030));
  PPalette& p = attendu.palette;
  p.glass_thin = base.avec_alpha(0.22f);
  p.glass_regular = base.avec_alpha(0.34f);
  p.glass_thick = base.avec_alpha(0.62f);
  p.white_wash_1 = blanc.avec_alpha(0.22f);
  p.white_wash_2 = blanc.avec_alpha(0.12f);
  p.white_wash_3 = blanc.avec_alpha(0.60f);
  p.white_wash_4 = blanc.avec_alpha(0.12f);
  p.panel_rims = {blanc.avec_alpha(0.24f), blanc.avec_alpha(0.14f), blanc.avec_alpha(0.07f)};
  p.control_rims = {blanc.avec_alpha(0.45f), blanc.avec_alpha(0.28f), blanc.avec_alpha(0.14f)};
  p.shadow_far = ombre.avec_alpha(0.55f);
  p.shadow_near = ombre.avec_alpha(0.20f);
  p.shadow_mid = ombre.avec_alpha(0.40f);
  p.thin_rim = ombre.avec_alpha(0.32f);
  // The light is capped at 0.10.
  p.light_color = blanc.avec_alpha(0.10f);
  attendu.light = 0.10f;
  EXPECT_EQ(b, attendu);
}

// ---- the accent

TEST(Accent, UneTeinteDOrSurLeThemeClairEtSurLeSombre) {
  const Couleur or_ = Couleur::rgb(0xE9C979);
  const PTheme clair = apply_accent(PTheme::built_in(false), or_);
  ASSERT_TRUE(clair.custom_accent);
  EXPECT_EQ(clair.custom_accent->tint, or_);
  EXPECT_EQ(clair.custom_accent->text, Couleur::rgb(0x726646));
  EXPECT_EQ(clair.custom_accent->on_accent, Couleur::rgb(0x10151C));
  EXPECT_EQ(clair.custom_accent->soft_alpha, 0.10f);
  EXPECT_EQ(octets(clair.palette.primary_pressed), 0xC8AE6Bu);
  EXPECT_EQ(octets(clair.palette.accent_strong), 0x726646u);
  EXPECT_EQ(clair.palette.accent, clair.palette.primary);
  EXPECT_EQ(octets(clair.palette.accent), 0xE9C979u);
  EXPECT_EQ(clair.palette.accent_soft.a, 0.10f);
  EXPECT_EQ(octets(clair.palette.on_primary), 0x10151Cu);

  const PTheme sombre = apply_accent(PTheme::built_in(true), or_);
  EXPECT_EQ(sombre.custom_accent->text, or_);
  EXPECT_EQ(octets(sombre.palette.accent_strong), 0xE9C979u);
  EXPECT_EQ(sombre.custom_accent->soft_alpha, 0.16f);

  // Nothing else of the theme changes.
  PTheme reste = clair;
  const PTheme integre = PTheme::built_in(false);
  reste.custom_accent.reset();
  for (auto champ : {&PPalette::primary, &PPalette::primary_pressed, &PPalette::on_primary, &PPalette::accent,
                     &PPalette::accent_strong, &PPalette::accent_soft})
    reste.palette.*champ = integre.palette.*champ;
  EXPECT_EQ(reste, integre);
}

TEST(Accent, EffacerRendLesCouleursIntegrees) {
  const PTheme sombre = apply_accent(apply_accent(PTheme::built_in(true), Couleur::rgb(0x2255AA)), std::nullopt);
  EXPECT_EQ(sombre, PTheme::built_in(true));
  EXPECT_EQ(octets(sombre.palette.accent), 0xF0622Au);
  EXPECT_EQ(sombre.palette.accent_soft.a, 0.16f);
}

TEST(Accent, QuandMemeLEncreNeSeLitPasLAccentEstLEncre) {
  // A mid grey ground: neither the gold nor the ink, nor anything between
  // them, reads on it at 4.5.
  PGroundSpec sol = sol_clair();
  sol.stops = {Couleur::rgb(0x666666)};
  sol.glow = Couleur::rgb(0x666666);
  sol.base = Couleur::rgb(0x666666);
  PTheme t = PTheme::built_in(false);
  t.ground = sol;
  const PTheme a = apply_accent(t, Couleur::rgb(0xE9C979));
  EXPECT_EQ(a.custom_accent->text, Couleur::rgb(0x10151C));
}

}  // namespace
}  // namespace orvath::kit
