#include "bureau/composants/zerval/figure.hpp"

#include <array>

#include <fmt/format.h>

namespace orvath::composants::zerval {

namespace {

struct Palette {
  std::array<ArretDeDegrade, 3> arrets;
  CouleurSvg rebord;
  float opacite_du_rebord;
  CouleurSvg accent;
};

constexpr Palette palette_defaut{{{{0, 0xB7F5FF, 1}, {0.5f, 0x3FD6FF, 1}, {1, 0x5A6CFF, 0.15f}}}, 0xDFFAFF, 0.5f, 0x3FD6FF};
constexpr Palette palette_ecoute{{{{0, 0xFFE2B0, 1}, {0.5f, 0xFFB347, 1}, {1, 0xFF6A3D, 0.15f}}}, 0xFFF3DF, 0.55f, 0xFFB347};
constexpr Palette palette_alerte{{{{0, 0xFFF6B5, 1}, {0.5f, 0xFFD43F, 1}, {1, 0xFF9F1A, 0.15f}}}, 0xFFFBE0, 0.6f, 0xFFD43F};
constexpr Palette palette_sommeil{{{{0, 0x9FB4D0, 1}, {0.5f, 0x5B7495, 1}, {1, 0x2A3A55, 0.15f}}}, 0xDDE6F2, 0.3f, 0x5B7495};

CouleurSvg accent_de_saison(Saison s) {
  switch (s) {
    case Saison::Printemps: return 0xB28CFF;
    case Saison::Ete: return 0xFFC233;
    case Saison::Automne: return 0xE8742B;
    case Saison::Hiver: return 0x8FD3FF;
  }
  return 0x3FD6FF;
}

Palette palette(std::optional<Saison> saison, Attitude a) {
  if (a == Attitude::Ecoute) return palette_ecoute;
  if (a == Attitude::Alerte) return palette_alerte;
  if (a == Attitude::Dort) return palette_sommeil;
  Palette p = palette_defaut;
  if (saison) p.accent = accent_de_saison(*saison);
  return p;
}

void oeil(CroquisSvg& c, Attitude a, float cx, float cy, float dx, float dy) {
  float l = 22, h = 28;
  switch (a) {
    case Attitude::Ecoute: l = 24, h = 32; break;
    case Attitude::Alerte: l = 28, h = 28; break;
    case Attitude::Somnole: l = 22, h = 10; break;
    default: break;
  }
  c.corps += ellipse(0xFFFFFF, cx, cy, l, h);
  if (a == Attitude::Somnole) return;
  const float k = a == Attitude::Repos ? 2.0f : 0.0f;
  const float r = a == Attitude::Ecoute ? 6.5f : a == Attitude::Alerte ? 5.0f : 5.5f;
  const CouleurSvg pupille = a == Attitude::Ecoute ? 0x3A1A05 : a == Attitude::Alerte ? 0x3A2A00 : 0x0A2740;
  c.corps += cercle(pupille, cx + dx + k, cy + dy + k, r, 1);
  c.corps += cercle(0xFFFFFF, cx + dx + 4, cy + dy - 1, 1.8f, 1);
}

void yeux(CroquisSvg& c, std::optional<Saison> saison, Attitude a) {
  if (a == Attitude::Dort) {
    c.corps += trait("M70 108Q80 120 90 108", 0xE8EEF7, 1, 4);
    c.corps += trait("M110 108Q120 120 130 108", 0xE8EEF7, 1, 4);
    return;
  }
  if (a == Attitude::Contente) {
    const CouleurSvg couleur = saison == Saison::Hiver ? 0x1E4A73 : 0xFFFFFF;
    c.corps += trait("M68 111Q80 82.2 92 111", couleur, 1, 6);
    c.corps += trait("M108 111Q120 82.2 132 111", couleur, 1, 6);
    c.corps += cercle(0xFF8FB1, 64, 124, 6, 0.55f);
    c.corps += cercle(0xFF8FB1, 136, 124, 6, 0.55f);
    return;
  }
  float y = a == Attitude::Ecoute ? 102.0f : 104.0f;
  float x = 80, dx = 0, dy = 0;
  if (a == Attitude::Reflechit) x += 6, y -= 6, dx = 4, dy = -4;
  oeil(c, a, x, y, dx, dy);
  oeil(c, a, x + 40, y, dx, dy);
}

void bouche(CroquisSvg& c, Saison saison, Attitude a, bool parle) {
  const CouleurSvg couleur = saison == Saison::Printemps ? 0x3B2350 : saison == Saison::Hiver ? 0x1E4A73 : 0x5A2A0E;
  if (a == Attitude::Dort) return;
  if (a == Attitude::Contente) {
    const float h = parle ? 18.0f : 12.0f;
    const float y = 130 - h / 2;
    c.corps += fmt::format(R"~(<path d="M87 {0}L113 {0}Q100 {1} 87 {0}Z" fill="{2}"/>)~", nombre_svg(y),
                           nombre_svg(y + 1.9f * h), couleur_svg(couleur));
    return;
  }
  c.corps += cercle(0xFF7A9C, 66, 122, 5.5f, 0.45f);
  c.corps += cercle(0xFF7A9C, 134, 122, 5.5f, 0.45f);
  switch (a) {
    case Attitude::Repos:
      c.corps += parle ? ellipse(couleur, 100, 130, 14, 11) : trait("M89 124Q100 136.8 111 124", couleur, 1, 4);
      break;
    case Attitude::Ecoute:
    case Attitude::Alerte: c.corps += ellipse(couleur, 100, 131, 11, parle ? 15 : 9); break;
    case Attitude::Reflechit:
      c.corps += parle ? ellipse(couleur, 104, 130, 12, 9)
                       : fmt::format(
                             R"~(<rect x="98" y="128.25" width="12" height="3.5" rx="1.75" fill="{}" transform="rotate(-8 104 130)"/>)~",
                             couleur_svg(couleur));
      break;
    case Attitude::Somnole:
      c.corps += fmt::format(R"~(<rect x="95" y="128.5" width="10" height="3" rx="1.5" fill="{}" opacity="0.8"/>)~",
                             couleur_svg(couleur));
      break;
    default: break;
  }
}

void signe(CroquisSvg& c, Attitude a) {
  switch (a) {
    case Attitude::Reflechit: {
      const auto flou = filtre_flou(c, 1.8f);
      struct Etincelle {
        float cx, cy, r;
        CouleurSvg coeur;
      };
      for (const auto& e : {Etincelle{100, 30, 4, 0xE6FBFF}, Etincelle{168, 120, 3, 0xBFF3FF},
                            Etincelle{40, 140, 2.5f, 0xBFF3FF}}) {
        c.corps += fmt::format(R"~(<circle cx="{}" cy="{}" r="{}" fill="#3FD6FF" filter="url(#{})"/>)~", nombre_court(e.cx),
                               nombre_court(e.cy), nombre_svg(1.6f * e.r), flou);
        c.corps += cercle(e.coeur, e.cx, e.cy, e.r, 1);
      }
      break;
    }
    case Attitude::Contente: {
      const float taille = 22.4f, a2 = taille / 2, b = 0.14f * taille;
      const std::array<std::pair<float, float>, 8> coins{{{160, 70 - a2},
                                                          {160 + b, 70 - b},
                                                          {160 + a2, 70},
                                                          {160 + b, 70 + b},
                                                          {160, 70 + a2},
                                                          {160 - b, 70 + b},
                                                          {160 - a2, 70},
                                                          {160 - b, 70 - b}}};
      std::string d;
      for (std::size_t i = 0; i < coins.size(); ++i) {
        d += i == 0 ? "M" : "L";
        d += nombre_svg(coins[i].first) + " " + nombre_svg(coins[i].second);
      }
      c.corps += fmt::format(R"~(<path d="{}Z" fill="#FFFFFF"/>)~", d);
      break;
    }
    case Attitude::Alerte:
      c.corps += R"~(<rect x="162" y="30" width="8" height="21" rx="4" fill="#FFF6C2"/><circle cx="166" cy="60" r="4.4" fill="#FFF6C2"/>)~";
      break;
    case Attitude::Dort: c.corps += trait("M144 58H158L144 74H158", 0xB9C8DC, 1, 4); break;
    default: break;
  }
}

}  // namespace

std::string_view nom_d_attitude(Attitude a) {
  constexpr std::array<std::string_view, 7> noms{"Repos", "Ecoute", "Reflechit", "Contente", "Alerte", "Somnole", "Dort"};
  const auto i = static_cast<std::size_t>(a);
  return i < noms.size() ? noms[i] : noms[0];
}

std::string_view nom_de_saison(Saison s) {
  constexpr std::array<std::string_view, 4> noms{"Printemps", "Ete", "Automne", "Hiver"};
  const auto i = static_cast<std::size_t>(s);
  return i < noms.size() ? noms[i] : noms[0];
}

std::string cle_zerval(std::optional<Saison> saison, Attitude attitude, bool parle, float taille) {
  return fmt::format("zerval-{}-{}-{}-{}", saison ? fmt::format("Some({})", nom_de_saison(*saison)) : "None",
                     nom_d_attitude(attitude), parle ? "true" : "false", taille_quantifiee(taille));
}

std::string svg_zerval(std::optional<Saison> saison, Attitude a, bool parle, float taille) {
  CroquisSvg c;
  const Palette p = palette(saison, a);
  const auto halo = filtre_flou(c, 9.6f);
  c.corps += fmt::format(R"~(<circle cx="100" cy="104" r="62" fill="{}" opacity="{}" filter="url(#{})"/>)~",
                         couleur_svg(p.accent), a == Attitude::Dort ? "0.18" : "0.3", halo);
  const char* opacite = a == Attitude::Somnole ? "0.8" : "1";
  if (!saison) {
    const auto flou = filtre_flou(c, 3.6f);
    c.corps += fmt::format(
        R"~(<path d="M100 148C80 162 90 178 100 188C110 178 120 162 100 148Z" fill="{}" opacity="0.32" filter="url(#{})"/>)~",
        couleur_svg(p.accent), flou);
    const auto lin = degrade_lineaire(c, p.arrets, 0, 240);
    c.corps += fmt::format(
        R"~(<path d="M100 40C150 60 168 110 150 140C135 165 65 165 50 140C32 110 50 60 100 40Z" fill="url(#{})" stroke="{}" stroke-opacity="{}" stroke-width="1.5" opacity="{}"/>)~",
        lin, couleur_svg(p.rebord), nombre_svg(p.opacite_du_rebord), opacite);
  } else {
    if (a == Attitude::Dort) {
      c.corps += fmt::format(R"~(<g filter="url(#{})">)~", filtre_pale(c));
    } else {
      c.corps += fmt::format(R"~(<g opacity="{}">)~", opacite);
    }
    forme_saison(c, *saison);
    c.corps += "</g>";
  }
  if (a == Attitude::Ecoute) {
    c.corps += fmt::format(R"~(<circle cx="100" cy="104" r="58" fill="none" stroke="{}" stroke-width="2" opacity="0.35"/>)~",
                           couleur_svg(p.accent));
  }
  yeux(c, saison, a);
  if (saison) bouche(c, *saison, a, parle);
  signe(c, a);
  return document_svg(std::move(c), "0 0 200 205", taille * 200 / 240, taille * 205 / 240);
}

std::shared_ptr<const ImageSvg> dessin_zerval(std::optional<Saison> saison, Attitude attitude, bool parle, float taille) {
  return image_en_cache(cle_zerval(saison, attitude, parle, taille), [&] {
    return PictureAFaire{svg_zerval(saison, attitude, parle, taille), taille * 200 / 240, taille * 205 / 240};
  });
}

std::optional<Saison> lire_forme_veyla(std::optional<std::string_view> texte) {
  if (!texte) return std::nullopt;
  if (*texte == "spring") return Saison::Printemps;
  if (*texte == "summer") return Saison::Ete;
  if (*texte == "autumn") return Saison::Automne;
  if (*texte == "winter") return Saison::Hiver;
  return std::nullopt;
}

}  // namespace orvath::composants::zerval
