#include "kit/contraste.hpp"

#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <vector>

namespace orvath::kit {

double lineariser(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(double r, double v, double b) {
  const double rv = 0.2126 * lineariser(r) + 0.7152 * lineariser(v);
  return rv + 0.0722 * lineariser(b);
}

double luminance(const Echantillon& e) { return luminance(e.r, e.v, e.b); }

double luminance(const Hsla& c) {
  const Couleur rgb = cadriciel::cadre::bornee(c.en_rgb());
  return luminance(rgb.r, rgb.v, rgb.b);
}

double rapport_de_contraste(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
  const double clair = std::max(a, b), sombre = std::min(a, b);
  return (clair + 0.05) / (sombre + 0.05);
}

namespace {

// What a search sees behind its surface: each ground sample under the
// veil, the light (strength k) and, when given, a glass of colour T at
// opacity alpha (1 − alpha taken in 64-bit floats).
struct Verre {
  Couleur teinte;  // clamped RGB
  double alpha;
};

Echantillons fond_vu(const PTheme& theme, double k, const std::optional<Verre>& verre) {
  // The base colour as the theme's HSLA form gives it back: clamped.
  const Couleur base = cadriciel::cadre::bornee(Hsla::depuis_rgb(theme.ground.base).en_rgb());
  const double w = theme.veil;
  Echantillons vus;
  for (const Echantillon& s : ground_samples(theme.ground)) {
    Echantillon e{s.r * (1 - w) + base.r * w, s.v * (1 - w) + base.v * w, s.b * (1 - w) + base.b * w};
    e = {e.r * (1 - k) + k, e.v * (1 - k) + k, e.b * (1 - k) + k};
    if (verre) {
      const double a = verre->alpha, reste = 1 - a;
      e = {e.r * reste + verre->teinte.r * a, e.v * reste + verre->teinte.v * a, e.b * reste + verre->teinte.b * a};
    }
    vus.push_back(e);
  }
  return vus;
}

// The ratio passes the threshold; a ratio that is not a number fails.
bool lisible(double rapport) { return rapport >= seuil_de_lecture; }

Couleur rgb_borne(const Hsla& c) { return cadriciel::cadre::bornee(c.en_rgb()); }

std::vector<double> luminances(const Echantillons& e) {
  std::vector<double> l;
  l.reserve(e.size());
  for (const Echantillon& s : e) l.push_back(luminance(s));
  return l;
}

// `min_contrast` over samples whose luminances are known.
double pire(const std::vector<double>& l_vus, double l) {
  double r_min = std::numeric_limits<double>::infinity();
  for (double ls : l_vus) {
    const double r = rapport_de_contraste(l, ls);
    if (!std::isnan(r) && r < r_min) r_min = r;
  }
  return r_min;
}

}  // namespace

ResultatDeContraste min_contrast(const Echantillons& echantillons, const Hsla& couleur) {
  const double l = luminance(couleur);
  double pire = std::numeric_limits<double>::infinity();
  for (const Echantillon& s : echantillons) {
    const double r = rapport_de_contraste(l, luminance(s));
    if (std::isnan(r)) continue;
    if (r < pire) pire = r;
  }
  return {couleur, pire};
}

ResultatDeContraste glass_text_color(const Hsla& teinte, const PTheme& theme) {
  const Verre verre{rgb_borne(teinte), static_cast<double>(0.86f)};
  const std::vector<double> l_vus = luminances(fond_vu(theme, theme.light, verre));
  static const double l_blanc = luminance(blanc_texte), l_sombre = luminance(encre_sombre);
  const ResultatDeContraste blanc{blanc_texte, pire(l_vus, l_blanc)};
  const ResultatDeContraste sombre{encre_sombre, pire(l_vus, l_sombre)};
  return std::strong_order(blanc.rapport, sombre.rapport) > 0 ? blanc : sombre;
}

ResultatDeContraste glass_text_color(const Hsla& teinte, Application& app) {
  return glass_text_color(teinte, PTheme::global(app));
}

std::pair<Hsla, Hsla> readable_text_color(const PTheme& theme) {
  if (theme.custom_accent) return {theme.palette.accent, Hsla::depuis_rgb(theme.custom_accent->on_accent)};
  const ResultatDeContraste premier = glass_text_color(theme.palette.accent, theme);
  if (lisible(premier.rapport)) return {theme.palette.accent, premier.couleur};
  return {theme.palette.accent_strong, glass_text_color(theme.palette.accent_strong, theme).couleur};
}

std::pair<Hsla, Hsla> readable_text_color(Application& app) { return readable_text_color(PTheme::global(app)); }

Hsla secondary_text_color(const PTheme& theme) {
  const Hsla encre = theme.palette.ink;
  const Couleur ink = rgb_borne(encre);
  const Echantillons vus = fond_vu(theme, static_cast<double>(theme.light) * 0.5, std::nullopt);
  const float produit = std::round(theme.palette.ink_secondary.a * 100.0f);
  std::int32_t p;
  if (std::isnan(produit)) p = 0;
  else if (produit >= 2147483647.0f) p = std::numeric_limits<std::int32_t>::max();
  else if (produit <= -2147483648.0f) p = std::numeric_limits<std::int32_t>::min();
  else p = static_cast<std::int32_t>(produit);
  float opacite = 1.0f;
  const std::vector<double> l_vus = luminances(vus);
  if (p <= 100) {
    for (; p != 100; ++p) {
      const float t32 = static_cast<float>(p) / 100.0f;
      const double t = t32;
      bool lit = true;
      for (std::size_t k = 0; k < vus.size(); ++k) {
        const Echantillon& s = vus[k];
        const Echantillon texte{s.r * (1 - t) + ink.r * t, s.v * (1 - t) + ink.v * t, s.b * (1 - t) + ink.b * t};
        if (!lisible(rapport_de_contraste(l_vus[k], luminance(texte)))) {
          lit = false;
          break;
        }
      }
      if (lit) {
        opacite = t32;
        break;
      }
    }
  }
  return encre.avec_alpha(opacite);
}

Hsla secondary_text_color(Application& app) { return secondary_text_color(PTheme::global(app)); }

Hsla readable_tint(const Hsla& couleur, const std::optional<Hsla>& verre, float facteur_de_lumiere,
                   const PTheme& theme) {
  std::optional<Verre> v;
  if (verre) v = Verre{rgb_borne(*verre), static_cast<double>(verre->a)};
  const Echantillons vus = fond_vu(theme, static_cast<double>(theme.light * facteur_de_lumiere), v);
  const Hsla cible = theme.palette.ink.avec_alpha(1.0f);
  const std::vector<double> l_vus = luminances(vus);
  for (int i = 0; i <= 20; ++i) {
    const Hsla m = mix_hsla(couleur, cible, static_cast<float>(i) / 20.0f);
    const double l = luminance(m);
    bool lit = true;
    for (double ls : l_vus) {
      if (!lisible(rapport_de_contraste(l, ls))) {
        lit = false;
        break;
      }
    }
    if (lit) return m;
  }
  return cible;
}

Hsla readable_tint(const Hsla& couleur, const std::optional<Hsla>& verre, float facteur_de_lumiere,
                   Application& app) {
  return readable_tint(couleur, verre, facteur_de_lumiere, PTheme::global(app));
}

std::optional<float> hover_light_alpha(const PTheme& theme) {
  const double l = luminance(theme.palette.ink);
  const Echantillons vus = fond_vu(theme, theme.light, std::nullopt);
  for (int a = 14; a >= 0; --a) {
    const float t32 = static_cast<float>(a) / 100.0f;
    const double t = t32;
    bool lit = true;
    for (const Echantillon& s : vus) {
      const Echantillon eclaire{s.r * (1 - t) + t, s.v * (1 - t) + t, s.b * (1 - t) + t};
      if (!lisible(rapport_de_contraste(l, luminance(eclaire)))) {
        lit = false;
        break;
      }
    }
    if (lit) return t32;
  }
  return std::nullopt;
}

std::optional<float> hover_light_alpha(Application& app) { return hover_light_alpha(PTheme::global(app)); }

float legibility_veil_strength(const PTheme& theme) {
  const Echantillons sol = ground_samples(theme.ground);
  for (int centiemes = 14; centiemes > 0; --centiemes) {
    const double a = centiemes / 100.0;
    Echantillons voiles;
    voiles.reserve(sol.size());
    for (const Echantillon& e : sol) voiles.push_back({e.r + (1 - e.r) * a, e.v + (1 - e.v) * a, e.b + (1 - e.b) * a});
    if (lisible(min_contrast(voiles, theme.palette.ink).rapport)) return static_cast<float>(centiemes) / 100.0f;
  }
  return 0;
}

float legibility_veil_strength(Application& app) { return legibility_veil_strength(PTheme::global(app)); }

}  // namespace orvath::kit
