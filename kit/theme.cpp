#include "kit/theme.hpp"

#include <cstdio>
#include <cstdlib>
#include <span>
#include <utility>

#include "cadriciel/cadre/scene/rendu.hpp"
#include "kit/liaisons_du_champ.hpp"
#include "kit/polices_du_kit.hpp"

namespace orvath::kit {

namespace {

Hsla hex(std::uint32_t rgb, float alpha = 1.0f) { return Hsla::depuis_rgb(Couleur::rgb(rgb)).avec_alpha(alpha); }

PControlColors nuit() {
  return {hex(0x0B0F14), hex(0xE7EBF1), hex(0xB8BFCA), hex(0xA1A9B5), hex(0x28323D),
          hex(0x28323D, 0.7f), hex(0xE7EBF1, 0.05f), hex(0xE7EBF1, 0.09f), hex(0xE7EBF1, 0.12f)};
}

}  // namespace

PGroundSpec sol_clair() {
  PGroundSpec g;
  g.glow = Couleur::rgb(0xFFE6D4);
  g.glow_center[0] = 0.12f;
  g.glow_center[1] = -0.08f;
  g.glow_radius = 0.9f;
  g.glow_strength = 1.0f;
  g.base = Couleur::rgb(0xFFFFFF);
  g.name = "light";
  g.stops = {Couleur::rgb(0xF2F4F7), Couleur::rgb(0xEFE6FA), Couleur::rgb(0xDCE7F7)};
  g.angle = 160;
  g.shadow = Couleur::rgb(0x182030);
  g.tone = PGroundTone::Light;
  g.dark = false;
  return g;
}

PGroundSpec sol_sombre() {
  PGroundSpec g;
  g.glow = Couleur::rgb(0x2A2236);
  g.glow_center[0] = 0.08f;
  g.glow_center[1] = -0.10f;
  g.glow_radius = 0.85f;
  g.glow_strength = 1.0f;
  g.base = Couleur::rgb(0x161C24);
  g.name = "dark";
  g.stops = {Couleur::rgb(0x0D1116), Couleur::rgb(0x0F1820), Couleur::rgb(0x13283A)};
  g.angle = 160;
  g.shadow = Couleur::rgb(0x000000);
  g.tone = PGroundTone::Dark;
  g.dark = true;
  return g;
}

PTheme PTheme::built_in(bool dark) {
  PTheme t;
  t.ground = dark ? sol_sombre() : sol_clair();
  t.ink_rgba = Couleur::rgb(dark ? 0xE7EBF1 : 0x10151C);
  t.shadow_rgba = Couleur::rgb(dark ? 0x000000 : 0x182030);
  const Hsla encre = Hsla::depuis_rgb(t.ink_rgba);
  auto ink = [&](float a) { return encre.avec_alpha(a); };
  const std::uint32_t base = dark ? 0x161C24 : 0xFFFFFF;
  const std::uint32_t ombre = dark ? 0x000000 : 0x182030;
  PPalette& p = t.palette;
  if (!dark) {
    p.background = hex(0xEFF2F5);
    p.surface = hex(0xFFFFFF);
    p.surface_sunken = hex(0xE4E8ED);
    p.track = hex(0xDCE2E9);
    p.outline = hex(0x7D8794);
    p.divider = hex(0xCFD5DC);
    p.rim_light = hex(0xFFFFFF, 0.6f);
    p.shade_strong = hex(0x000000, 0.14f);
    p.shade = hex(0x000000, 0.08f);
    p.rim_light_soft = hex(0xFFFFFF, 0.55f);
    p.scrim = hex(0x000000, 0.09f);
    p.text = hex(0x10151C);
    p.text_secondary = hex(0x404954);
    p.text_tertiary = hex(0x4A525F);
    p.primary = hex(0x10151C);
    p.primary_pressed = hex(0x383D43);
    p.on_primary = hex(0xFFFFFF);
    p.accent = hex(0xC2410C);
    p.accent_strong = hex(0xA8360A);
    p.success = hex(0x15805D);
    p.warning = hex(0x9A5B04);
    p.danger = hex(0xC23A32);
    p.info = hex(0x2F49C9);
    p.success_deep = hex(0x0C523B);
    p.warning_deep = hex(0x6A3E03);
    p.danger_deep = hex(0x842822);
    p.info_deep = hex(0x283DA8);
    p.success_text = hex(0x0D5D43);
    p.warning_text = hex(0x774603);
    p.danger_text = hex(0x942C26);
    p.info_text = hex(0x283DA8);
    p.accent_soft = hex(0xC2410C, 0.10f);
    p.ink_faint = ink(0.035f);
    p.ink_tertiary = ink(0.47f);
    p.glass_thin = hex(base, 0.46f);
    p.glass_regular = hex(base, 0.68f);
    p.glass_thick = hex(base, 0.88f);
    p.light_color = hex(0xFFFFFF, 0.26f);
    p.white_wash_1 = hex(0xFFFFFF, 0.85f);
    p.white_wash_2 = hex(0xFFFFFF, 0.5f);
    p.white_wash_3 = hex(0xFFFFFF, 0.95f);
    p.white_wash_4 = hex(0xFFFFFF, 0.35f);
    p.panel_rims = {hex(0xFFFFFF, 0.55f), hex(0xFFFFFF, 0.32f), hex(0xFFFFFF, 0.18f)};
    p.control_rims = {hex(0xFFFFFF, 0.7f), hex(0xFFFFFF, 0.45f), hex(0xFFFFFF, 0.35f)};
    p.shadow_far = hex(ombre, 0.27f);
    p.shadow_near = hex(ombre, 0.10f);
    p.shadow_mid = hex(ombre, 0.26f);
    p.thin_rim = hex(ombre, 0.10f);
  } else {
    p.background = hex(0x11161C);
    p.surface = hex(0x181F27);
    p.surface_sunken = hex(0x181F27);
    p.track = hex(0x28323D);
    p.outline = hex(0x646C77);
    p.divider = hex(0xCDD7E6, 0.12f);
    p.rim_light = hex(0xFFFFFF, 0.08f);
    p.shade_strong = hex(0x000000, 0.5f);
    p.shade = hex(0x000000, 0.32f);
    p.rim_light_soft = hex(0xFFFFFF, 0.04f);
    p.scrim = hex(0x000000, 0.35f);
    p.text = hex(0xE7EBF1);
    p.text_secondary = hex(0xB8BFCA);
    p.text_tertiary = hex(0xA1A9B5);
    p.primary = hex(0xE7EBF1);
    p.primary_pressed = hex(0xC0C5CB);
    p.on_primary = hex(0x0C1015);
    p.accent = hex(0xF0622A);
    p.accent_strong = hex(0xFF9469);
    p.success = hex(0x3FBF95);
    p.warning = hex(0xF5B13D);
    p.danger = hex(0xF2857D);
    p.info = hex(0x8B9BFF);
    p.success_deep = hex(0x7ED4B8);
    p.warning_deep = hex(0xF6B649);
    p.danger_deep = hex(0xF7AEAA);
    p.info_deep = hex(0xB3BEFF);
    p.success_text = hex(0x3FBF95);
    p.warning_text = hex(0xF5B13D);
    p.danger_text = hex(0xF38C85);
    p.info_text = hex(0xB3BEFF);
    p.accent_soft = hex(0xF0622A, 0.16f);
    p.ink_faint = ink(0.045f);
    p.ink_tertiary = ink(0.42f);
    p.glass_thin = hex(base, 0.42f);
    p.glass_regular = hex(base, 0.62f);
    p.glass_thick = hex(base, 0.86f);
    p.light_color = hex(0xFFFFFF, 0.07f);
    p.white_wash_1 = hex(0xFFFFFF, 0.09f);
    p.white_wash_2 = hex(0xFFFFFF, 0.06f);
    p.white_wash_3 = hex(0xFFFFFF, 0.42f);
    p.white_wash_4 = hex(0xFFFFFF, 0.08f);
    p.panel_rims = {hex(0xFFFFFF, 0.16f), hex(0xFFFFFF, 0.09f), hex(0xFFFFFF, 0.05f)};
    p.control_rims = {hex(0xFFFFFF, 0.35f), hex(0xFFFFFF, 0.22f), hex(0xFFFFFF, 0.1f)};
    p.shadow_far = hex(ombre, 0.6f);
    p.shadow_near = hex(ombre, 0.3f);
    p.shadow_mid = hex(ombre, 0.45f);
    p.thin_rim = hex(ombre, 0.4f);
  }
  p.hover = ink(0.07f);
  p.pressed = ink(0.14f);
  p.on_status = hex(0x0B0F14);
  p.ink = ink(1.0f);
  p.ink_secondary = ink(0.62f);
  p.veil_color = hex(base, 0.0f);

  t.night = nuit();
  // The dark column of the built-in table carried notes where colours
  // belong; both columns are the ink at the same opacities, the tertiary
  // one being the palette's.
  const float tertiaire = dark ? 0.42f : 0.47f;
  t.glass_ink = {ink(0), ink(1), ink(0.62f), ink(tertiaire), ink(0.14f), ink(0), ink(0.06f), ink(0.10f), ink(0.12f)};
  t.veil = 0.0f;
  t.secondary_alpha = 0.62f;
  t.tertiary_alpha = tertiaire;
  t.light = dark ? 0.07f : 0.26f;
  t.dark = dark;
  return t;
}

const PTheme& PTheme::global(Application& app) {
  const PTheme* t = app.global<PTheme>();
  if (!t) {
    std::fprintf(stderr, "aucune valeur globale de type orvath::kit::PTheme n'est installée\n");
    std::abort();
  }
  return *t;
}

void remplacer_le_theme(Application& app, PTheme theme) {
  app.fixer_global(std::move(theme));
  app.redessiner_les_fenetres();
}

void install_theme(Application& app) {
  // One batch, in the kit's order; the program cannot draw its text
  // without them.
  if (auto* registre = app.registre_de_polices()) {
    if (auto r = registre->enregistrer_polices(polices_du_kit()); !r) {
      std::fprintf(stderr, "IBM Plex is embedded in the crate\n");
      std::abort();
    }
  }
  app.fixer_global(PTheme::built_in(false));
  bind_text_input_keys(app);
}

}  // namespace orvath::kit
