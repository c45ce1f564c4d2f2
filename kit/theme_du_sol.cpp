// Themes fitted to a user's ground, and the user's accent colour.

#include <algorithm>
#include <cmath>

#include "kit/contraste.hpp"
#include "kit/theme.hpp"
#include "kit/tone.hpp"

namespace orvath::kit {

namespace {

// Opacities by the ground's tone.
struct OpacitesDuTon {
  float glass_thin, glass_regular, glass_thick;
  double plafond_de_lumiere;
  float wash[4];
  float panel_rims[3];
  float control_rims[3];
  float shadow_far, shadow_near, shadow_mid, thin_rim;
};

const OpacitesDuTon& opacites(PGroundTone ton) {
  static const OpacitesDuTon clair{0.46f, 0.68f, 0.88f, 0.2600009904632568, {0.85f, 0.50f, 0.95f, 0.35f},
                                   {0.55f, 0.32f, 0.18f}, {0.70f, 0.45f, 0.35f}, 0.27f, 0.10f, 0.26f, 0.10f};
  static const OpacitesDuTon sombre{0.42f, 0.62f, 0.86f, 0.07000100029802322, {0.09f, 0.06f, 0.42f, 0.08f},
                                    {0.16f, 0.09f, 0.05f}, {0.35f, 0.22f, 0.10f}, 0.60f, 0.30f, 0.45f, 0.40f};
  static const OpacitesDuTon vif{0.22f, 0.34f, 0.62f, 0.10000100149011612, {0.22f, 0.12f, 0.60f, 0.12f},
                                 {0.24f, 0.14f, 0.07f}, {0.45f, 0.28f, 0.14f}, 0.55f, 0.20f, 0.40f, 0.32f};
  switch (ton) {
    case PGroundTone::Dark: return sombre;
    case PGroundTone::Vivid: return vif;
    case PGroundTone::Light: break;
  }
  return clair;
}

double niveau(int i) { return i == 100 ? 1.0 : static_cast<double>(i) / 100.0; }

struct Rgb {
  double r, v, b;
};

// Every sample's backdrop (veil w, haze h) under the ink at opacity a
// reads at ratio r; stops at the first failure.
bool essai(const Echantillons& s, const Rgb& base, const Rgb& encre, double w, double a, double h, double r) {
  for (const Echantillon& e : s) {
    const double fr = (e.r * (1 - w) + base.r * w) * (1 - h) + h;
    const double fv = (e.v * (1 - w) + base.v * w) * (1 - h) + h;
    const double fb = (e.b * (1 - w) + base.b * w) * (1 - h) + h;
    const double tr = fr * (1 - a) + encre.r * a;
    const double tv = fv * (1 - a) + encre.v * a;
    const double tb = fb * (1 - a) + encre.b * a;
    if (!(rapport_de_contraste(luminance(tr, tv, tb), luminance(fr, fv, fb)) >= r)) return false;
  }
  return true;
}

Rgb rgb(const Couleur& c) { return {c.r, c.v, c.b}; }

}  // namespace

AjustementDEncre ajuster_l_encre(const PGroundSpec& g) {
  const Couleur ink = g.ink ? *g.ink : Couleur::rgb(g.dark ? 0xE7EBF1 : 0x10151C);
  const Rgb base = rgb(g.base), encre = rgb(ink);
  const Echantillons s = ground_samples(g);
  const double a08 = 0.8f, a064 = 0.64f;
  for (int iw = 0; iw <= 100; ++iw) {
    const double w = niveau(iw);
    if (!essai(s, base, encre, w, 1, 0, 4.5) || !essai(s, base, encre, w, a08, 0, 4.5) ||
        !essai(s, base, encre, w, a064, 0, 3.0))
      continue;
    AjustementDEncre f{ink, static_cast<float>(w), 1.0f, 1.0f, 0.0f};
    for (int i = 0; i <= 100; ++i) {
      const double l = niveau(i);
      if (l >= 0.6199990047683716 && essai(s, base, encre, w, l, 0, 4.5)) {
        f.secondaire = static_cast<float>(l);
        break;
      }
    }
    for (int i = 0; i <= 100; ++i) {
      const double l = niveau(i);
      if (l >= 0.4199989868869782 && essai(s, base, encre, w, l, 0, 3.0)) {
        f.tertiaire = static_cast<float>(l);
        break;
      }
    }
    const double plafond = opacites(g.tone).plafond_de_lumiere;
    for (int i = 100; i >= 0; --i) {
      const double l = niveau(i);
      if (l <= plafond && essai(s, base, encre, w, 1, l, 4.5)) {
        f.lumiere = static_cast<float>(l);
        break;
      }
    }
    return f;
  }
  return {ink, 1.0f, 0.8f, 0.64f, 0.0f};
}

Couleur couleur_d_ombre(const PGroundSpec& g) {
  if (g.shadow) return *g.shadow;
  if (g.stops.empty()) return Couleur::rgb(0x000000);
  const Couleur* sombre = &g.stops.front();
  double l_min = luminance(sombre->r, sombre->v, sombre->b);
  for (const Couleur& s : g.stops) {
    const double l = luminance(s.r, s.v, s.b);
    if (l < l_min) {
      l_min = l;
      sombre = &s;
    }
  }
  auto canal = [](float c) {
    const double q = std::round(static_cast<double>(c) * 255.0);
    return static_cast<float>(std::nearbyint(q * 0.3) / 255.0);
  };
  return {canal(sombre->r), canal(sombre->v), canal(sombre->b), 1.0f};
}

PTheme PTheme::from_ground(const PGroundSpec& g) {
  PTheme t = built_in(g.dark);
  t.ground = g;
  const AjustementDEncre f = ajuster_l_encre(g);
  const Couleur ombre = couleur_d_ombre(g);
  const OpacitesDuTon& o = opacites(g.tone);
  const Hsla i = Hsla::depuis_rgb(f.encre);
  PPalette& p = t.palette;
  p.text = p.ink = i.avec_alpha(1.0f);
  p.text_secondary = p.ink_secondary = i.avec_alpha(f.secondaire);
  p.text_tertiary = p.ink_tertiary = i.avec_alpha(f.tertiaire);
  t.glass_ink = {i.avec_alpha(0),         i.avec_alpha(1),     i.avec_alpha(f.secondaire),
                 i.avec_alpha(f.tertiaire), i.avec_alpha(0.14f), i.avec_alpha(0),
                 i.avec_alpha(0.06f),     i.avec_alpha(0.10f), i.avec_alpha(0.12f)};
  t.ink_rgba = f.encre;

  const Hsla base = Hsla::depuis_rgb(g.base);
  const Hsla blanc{0, 0, 1, 1};
  p.veil_color = base.avec_alpha(f.voile);
  p.glass_thin = base.avec_alpha(o.glass_thin);
  p.glass_regular = base.avec_alpha(o.glass_regular);
  p.glass_thick = base.avec_alpha(o.glass_thick);
  p.light_color = blanc.avec_alpha(f.lumiere);
  p.white_wash_1 = blanc.avec_alpha(o.wash[0]);
  p.white_wash_2 = blanc.avec_alpha(o.wash[1]);
  p.white_wash_3 = blanc.avec_alpha(o.wash[2]);
  p.white_wash_4 = blanc.avec_alpha(o.wash[3]);
  p.panel_rims = {blanc.avec_alpha(o.panel_rims[0]), blanc.avec_alpha(o.panel_rims[1]),
                  blanc.avec_alpha(o.panel_rims[2])};
  p.control_rims = {blanc.avec_alpha(o.control_rims[0]), blanc.avec_alpha(o.control_rims[1]),
                    blanc.avec_alpha(o.control_rims[2])};

  const Hsla h_ombre = Hsla::depuis_rgb(ombre);
  p.shadow_far = h_ombre.avec_alpha(o.shadow_far);
  p.shadow_near = h_ombre.avec_alpha(o.shadow_near);
  p.shadow_mid = h_ombre.avec_alpha(o.shadow_mid);
  p.thin_rim = h_ombre.avec_alpha(o.thin_rim);
  t.shadow_rgba = ombre;

  t.veil = f.voile;
  t.secondary_alpha = f.secondaire;
  t.tertiary_alpha = f.tertiaire;
  t.light = f.lumiere;
  t.dark = g.dark;
  t.custom_ground = true;
  t.reduced_motion = t.opaque = t.flat_mode = false;
  t.custom_accent.reset();
  return t;
}

PTheme apply_accent(PTheme t, const std::optional<Couleur>& teinte) {
  PPalette& p = t.palette;
  if (!teinte) {
    const PTheme defaut = PTheme::built_in(t.dark);
    t.custom_accent.reset();
    p.primary = defaut.palette.primary;
    p.primary_pressed = defaut.palette.primary_pressed;
    p.on_primary = defaut.palette.on_primary;
    p.accent = defaut.palette.accent;
    p.accent_strong = defaut.palette.accent_strong;
    p.accent_soft = defaut.palette.accent_soft;
    return t;
  }
  const Couleur tc = *teinte;
  const Rgb base = rgb(t.ground.base);
  const double veil = t.veil;
  const OpacitesDuTon& o = opacites(t.ground.tone);
  const double verres[] = {o.glass_thin, o.glass_regular, o.glass_thick};
  Echantillons voiles, sous_verre;
  for (const Echantillon& s : ground_samples(t.ground)) {
    const Echantillon v{s.r * (1 - veil) + base.r * veil, s.v * (1 - veil) + base.v * veil,
                        s.b * (1 - veil) + base.b * veil};
    voiles.push_back(v);
    sous_verre.push_back(v);
    for (double a : verres)
      sous_verre.push_back({v.r * (1 - a) + base.r * a, v.v * (1 - a) + base.v * a, v.b * (1 - a) + base.b * a});
  }

  // The tint pushed toward the ink by twentieths until it reads.
  const Rgb encre = rgb(t.ink_rgba), tr = rgb(tc);
  Rgb texte = encre;
  for (int k = 0; k <= 20; ++k) {
    const double f = std::min(0.05 * k, 1.0);
    const Rgb c{tr.r + (encre.r - tr.r) * f, tr.v + (encre.v - tr.v) * f, tr.b + (encre.b - tr.b) * f};
    const double l = luminance(c.r, c.v, c.b);
    bool lit = true;
    for (const Echantillon& s : sous_verre) {
      if (!(rapport_de_contraste(l, luminance(s)) >= 4.499999999)) {
        lit = false;
        break;
      }
    }
    if (lit) {
      texte = c;
      break;
    }
  }
  auto quantifier = [](double c) { return static_cast<float>(std::nearbyint(c * 255.0) / 255.0); };
  const Couleur texte_q{quantifier(texte.r), quantifier(texte.v), quantifier(texte.b), 1.0f};

  // White or the dark ink on the tint, seen alone and over the veiled
  // ground at the glass opacity.
  const double f86 = 0.8600000143051147, f14 = 0.13999998569488525;
  double min_blanc = rapport_de_contraste(1.0, luminance(tr.r, tr.v, tr.b));
  double min_sombre = rapport_de_contraste(0.007303302602805813, luminance(tr.r, tr.v, tr.b));
  for (const Echantillon& v : voiles) {
    const double l = luminance(v.r * f14 + tr.r * f86, v.v * f14 + tr.v * f86, v.b * f14 + tr.b * f86);
    min_blanc = std::min(min_blanc, rapport_de_contraste(1.0, l));
    min_sombre = std::min(min_sombre, rapport_de_contraste(0.007303302602805813, l));
  }
  const Couleur sur_accent = min_blanc >= min_sombre ? Couleur::rgb(0xFFFFFF) : Couleur::rgb(0x10151C);
  const float doux = t.ground.dark ? 0.16f : 0.10f;
  t.custom_accent = PCustomAccent{{tc.r, tc.v, tc.b, 1.0f}, texte_q, sur_accent, doux};

  const Hsla h_teinte = Hsla::depuis_rgb(tc).avec_alpha(1.0f);
  p.primary = p.accent = h_teinte;
  p.accent_strong = Hsla::depuis_rgb(texte_q).avec_alpha(1.0f);
  p.accent_soft = h_teinte.avec_alpha(doux);
  p.on_primary = Hsla::depuis_rgb(sur_accent);
  p.primary_pressed = mix_hsla(p.primary, p.on_primary, 0.15f);
  return t;
}

}  // namespace orvath::kit
