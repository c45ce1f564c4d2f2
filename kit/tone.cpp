#include "kit/tone.hpp"

#include <algorithm>
#include <cmath>

namespace orvath::kit {

bool PGlass::bare() const {
  switch (kind) {
    case PGlassKind::Panel: return flag2 != 0;
    case PGlassKind::Lifted:
    case PGlassKind::Inset:
    case PGlassKind::Tinted: return flag1 != 0;
    case PGlassKind::Pane:
    case PGlassKind::Nested: break;
  }
  return false;
}

std::uint32_t glass_depth(Application& app) {
  const PGlassDepth* p = app.global<PGlassDepth>();
  return p ? p->valeur : 0;
}

Hsla mix_hsla(const Hsla& a, const Hsla& b, float t) {
  t = std::isnan(t) ? t : std::clamp(t, 0.0f, 1.0f);
  const Couleur ca = cadriciel::cadre::bornee(a.en_rgb());
  const Couleur cb = cadriciel::cadre::bornee(b.en_rgb());
  const Couleur m{ca.r + (cb.r - ca.r) * t, ca.v + (cb.v - ca.v) * t, ca.b + (cb.b - ca.b) * t, 1.0f};
  return Hsla::depuis_rgb(m).avec_alpha(a.a + (b.a - a.a) * t);
}

namespace {

// Rounds halves to even, tolerating the error of the product before it.
double arrondi_pair(double v) {
  const double f = std::floor(v);
  if (std::fabs(v - f - 0.5) < 1e-12) return std::fmod(f, 2.0) == 0.0 ? f : f + 1;
  return std::round(v);
}

}  // namespace

Echantillons ground_samples(const PGroundSpec& ground) {
  Echantillons e;
  e.reserve(ground.stops.size() + 1);
  for (const Couleur& s : ground.stops) e.push_back({s.r, s.v, s.b});
  // A ground without stops is outside the data model: it has no samples.
  if (ground.stops.empty()) return e;
  const double theta = static_cast<double>(ground.angle) * 0.017453292519943295;
  const double s = std::sin(theta), c = std::cos(theta);
  const double x = ground.glow_center[0], y = ground.glow_center[1];
  double p = (s * (x - 0.5) - c * (y - 0.5)) / ((std::fabs(c) + std::fabs(s)) * 0.5) * 0.5 + 0.5;
  p = std::clamp(p, 0.0, 1.0);
  const auto n = static_cast<double>(ground.stops.size());
  const auto i = static_cast<std::size_t>(arrondi_pair((n - 1) * p));
  const Echantillon arret = e[std::min(i, e.size() - 1)];
  const double u = ground.glow_strength;
  e.push_back({arret.r * (1 - u) + static_cast<double>(ground.glow.r) * u,
               arret.v * (1 - u) + static_cast<double>(ground.glow.v) * u,
               arret.b * (1 - u) + static_cast<double>(ground.glow.b) * u});
  return e;
}

Echantillons glass_backdrop_samples(const PTheme& theme, float veil) {
  const Hsla couches[] = {theme.palette.glass_thin, theme.palette.glass_regular, theme.palette.glass_thick,
                          theme.palette.light_color};
  Couleur rgb[4];
  for (int k = 0; k < 4; ++k) rgb[k] = cadriciel::cadre::bornee(couches[k].en_rgb());
  const double v = veil;
  const Couleur& base = theme.ground.base;
  Echantillons e;
  for (const Echantillon& s : ground_samples(theme.ground)) {
    const Echantillon w{s.r * (1 - v) + base.r * v, s.v * (1 - v) + base.v * v, s.b * (1 - v) + base.b * v};
    e.push_back(w);
    for (const Couleur& k : rgb) {
      const double a = k.a;
      e.push_back({w.r * (1 - a) + k.r * a, w.v * (1 - a) + k.v * a, w.b * (1 - a) + k.b * a});
    }
  }
  return e;
}

Hsla fill_color(const PGlass& glass, const PTheme& theme) {
  const PPalette& p = theme.palette;
  if (glass.kind == PGlassKind::Tinted) return glass.tint.avec_alpha(theme.opaque ? 1.0f : glass.tint.a * 0.86f);
  if (theme.opaque) {
    const Hsla base = Hsla::depuis_rgb(theme.ground.base);
    return base.avec_alpha(base.a * 0.94f);
  }
  switch (glass.kind) {
    case PGlassKind::Panel:
      return glass.flag1 == 0 ? p.glass_thin : glass.flag1 == 1 ? p.glass_regular : p.glass_thick;
    case PGlassKind::Lifted: return p.light_color;
    case PGlassKind::Pane:
      if (!theme.ground.dark) return p.glass_thick;
      return Hsla{0, 0, 1, theme.ground.tone == PGroundTone::Vivid ? 0.18f : 0.12f};
    case PGlassKind::Inset: return p.light_color.fois_alpha(0.5f);
    case PGlassKind::Nested:
    case PGlassKind::Tinted: break;
  }
  return p.glass_thin;
}

Hsla fill_color(const PGlass& glass, Application& app) { return fill_color(glass, PTheme::global(app)); }

OmbreDeBoite ombre(const Hsla& couleur, float x, float y, float flou, float etalement) {
  OmbreDeBoite o;
  o.couleur = couleur.en_rgb();
  o.decalage_x = x;
  o.decalage_y = y;
  o.flou = flou;
  o.etalement = etalement;
  return o;
}

std::vector<OmbreDeBoite> kind_shadows(const PGlass& glass, const PTheme& theme) {
  const PPalette& p = theme.palette;
  if (glass.bare()) return {};
  switch (glass.kind) {
    case PGlassKind::Panel: return {ombre(p.shadow_far, 0, 18, 20, -18), ombre(p.shadow_near, 0, 2, 3, -2)};
    case PGlassKind::Lifted:
    case PGlassKind::Tinted: return {ombre(p.shadow_mid, 0, 10, 13, -12)};
    default: break;
  }
  return {};
}

std::vector<OmbreDeBoite> kind_shadows(const PGlass& glass, Application& app) {
  return kind_shadows(glass, PTheme::global(app));
}

std::optional<std::uint8_t> glass_edge_style(const PGlass& glass, const PTheme& theme, std::uint32_t depth) {
  if (theme.ground.tone != PGroundTone::Light) return std::nullopt;
  const bool dedans = depth != 0;
  switch (glass.kind) {
    case PGlassKind::Panel:
      if (dedans || glass.bare()) return 2;
      break;
    case PGlassKind::Lifted:
    case PGlassKind::Inset:
      if (dedans && !glass.bare()) return 0;
      break;
    case PGlassKind::Nested:
      if (dedans) return 1;
      break;
    case PGlassKind::Pane:
    case PGlassKind::Tinted: break;
  }
  return std::nullopt;
}

std::optional<std::uint8_t> glass_edge_style(const PGlass& glass, Application& app) {
  return glass_edge_style(glass, PTheme::global(app), glass_depth(app));
}

std::vector<OmbreDeBoite> glass_shadows(const PGlass& glass, const PTheme& theme, std::uint32_t depth) {
  auto ombres = kind_shadows(glass, theme);
  if (glass_edge_style(glass, theme, depth) == 0) ombres.push_back(ombre(theme.palette.shadow_near, 0, 1, 1.5f, 0));
  return ombres;
}

std::vector<OmbreDeBoite> glass_shadows(const PGlass& glass, Application& app) {
  return glass_shadows(glass, PTheme::global(app), glass_depth(app));
}

}  // namespace orvath::kit
