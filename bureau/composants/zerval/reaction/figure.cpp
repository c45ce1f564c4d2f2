#include "bureau/composants/zerval/reaction/figure.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace orvath::composants::zerval::reaction {

using std::numbers::pi;

namespace {

constexpr Couleur sombre = 0x0A2740, blanc = 0xFFFFFF;
constexpr Couleur coeur = 0xFF2D6B, joues = 0xFF8FB1, langue = 0xFF7A9C, larme = 0x8FE3FF, bord_de_larme = 0x1F8FC8,
                  marques = 0xFF4458, bord_d_etincelle = 0x3FD6FF;

struct Theme {
  Couleur halo, haut, milieu, bas, contour, reflet;
  double opacite_du_reflet;
  Couleur main;
};

Theme theme(GenreDeReaction g) {
  switch (g) {
    case GenreDeReaction::Aimer:
    case GenreDeReaction::Rire:
    case GenreDeReaction::Souligner:
    case GenreDeReaction::Questionner:
      return {0x3FD6FF, 0xB7F5FF, 0x3FD6FF, 0x4F8BFF, 0x1384B8, 0xDFFAFF, 0.6, 0xE6FCFF};
    case GenreDeReaction::NePasAimer:
      return {0x86C4DB, 0xCDEBF4, 0x86C4DB, 0x5B7FB5, 0x2F6E93, 0xEAF7FB, 0.6, 0xE4F4FA};
    default:
      return {0xFF7FB0, 0xFFDCEA, 0xFF86B6, 0xE0529A, 0xB8306E, 0xFFF0F6, 0.7, 0xFFE6F0};
  }
}

using T = Transformation;

std::vector<Point> contour_du_corps() {
  std::vector<Point> p{{50, 18}};
  ajouter_cubique(p, {74, 27.6}, {82.64, 51.6}, {74, 66});
  ajouter_cubique(p, {66.8, 78}, {33.2, 78}, {26, 66});
  ajouter_cubique(p, {17.36, 51.6}, {26, 27.6}, {50, 18});
  return p;
}

std::vector<Point> cercle(double cx, double cy, double r) { return contour_ellipse(cx, cy, r, r); }

void segment(DessinDeReaction& d, const T& t, Point a, Point b, Couleur c, double largeur) {
  const std::array<Point, 2> p{a, b};
  tracer(d, t, p, false, c, 1, largeur, true);
}

void coeurs(DessinDeReaction& d, const T& m0, double t, double b, double phase) {
  struct Petit {
    double cote, x, taille, delai, repos_x, repos_y;
  };
  constexpr std::array<Petit, 4> petits{{
      {-1, 16, 12, 0, 13, 33},
      {1, 84, 12, 0.5, 87, 33},
      {-1, 24, 9, 1.0, 22, 15},
      {1, 76, 9, 1.45, 78, 15},
  }};
  for (std::size_t i = 0; i < petits.size(); ++i) {
    const auto& h = petits[i];
    const double u = t >= h.delai ? modulo(t - h.delai, 2) / 2 : -1;
    const double f = u >= 0 ? adoucir(u / 0.1) * (1 - adoucir((u - 0.55) / 0.45)) : 0;
    const double o = 1 + b * (f - 1);
    if (o <= 0.01) continue;
    const double gonfle = u >= 0 ? std::max(0.0, (1 - 0.2 * u) * depassement(std::min(u / 0.22, 1.0)) * h.taille) : 0;
    const double z = h.taille + b * (gonfle - h.taille);
    if (z <= 0.5) continue;
    const double k = static_cast<double>(i);
    double x = h.x + 6 * h.cote * u + 3.2 * std::sin(2 * pi * (1.2 * u + phase + 0.27 * k));
    double y = 66 - 60 * (1 - std::pow(1 - u, 3));
    x = h.repos_x + b * (x - h.repos_x);
    y = h.repos_y + b * (y - h.repos_y);
    const double angle = -12 * h.cote + b * (10 * std::sin(2 * pi * (phase + 0.27 * k + u)) + 20 * h.cote);
    const T m = m0 * T::translation(x, y) * T::rotation(angle);
    Calque calque{{}, o};
    const auto contour = contour_coeur(0, 0, z);
    tracer(calque.formes, m, contour, true, blanc, 1, 2.2, false);
    remplir(calque.formes, m, contour, coeur, 1);
    d.push_back({std::move(calque)});
  }
}

void queue(DessinDeReaction& d, const T& corps, const Pose& p1, const ParametresDeReaction& p, const Theme& th) {
  const Pose p2 = pose_de_reaction(p.genre, std::max(p.temps - 0.12, 0.0), p.intensite, p.phase);
  const double retard = std::clamp(p2.rotation - p1.rotation, -14.0, 14.0);
  const double h = std::clamp(0.05 * (p1.decalage_y - p2.decalage_y), -0.25, 0.25);
  const double angle = retard + 5 * p.intensite * std::sin(2 * pi * (p.temps / 2.2 + p.phase + 0.3));
  std::vector<Point> c{{50, 69.84}};
  ajouter_cubique(c, {40.4, 76.56}, {45.2, 84.24}, {50, 89.04});
  ajouter_cubique(c, {54.8, 84.24}, {59.6, 76.56}, {50, 69.84});
  const T m = corps * T::translation(50, 70) * T::rotation(angle) * T::echelle(1 - 0.3 * h, 1 + h) *
              T::translation(-50, -70);
  remplir(d, m, c, th.halo, 0.5);
}

double inclinaison(double t, double b) {
  const double a = modulo(t, 3) / 3;
  double l;
  if (a < 0.35) l = adoucir(a / 0.35);
  else if (a < 0.5) l = 1;
  else if (a < 0.85) l = 1 - adoucir((a - 0.5) / 0.35);
  else l = 0;
  return l * b;
}

double surprise(double t, double b) {
  const double c = modulo(t, 1.8);
  if (c < 0.22) return -0.3 * b * adoucir(c / 0.22);
  return b * depassement((c - 0.22) / 0.14) * std::exp(-2.4 * std::max(c - 0.36, 0.0));
}

void visage(DessinDeReaction& d, const T& bt, const Pose& p1, const ParametresDeReaction& p) {
  const double t = p.temps, b = p.intensite, m = p1.saut;
  const double k = clignement(t, p.phase) * b;
  switch (p.genre) {
    case GenreDeReaction::Aimer:
      tracer_courbe(d, bt, blanc, {33.5, 53 - m}, {40, 40.2 - m}, {46.5, 53 - m}, 3.6);
      tracer_courbe(d, bt, blanc, {53.5, 53 - m}, {60, 40.2 - m}, {66.5, 53 - m}, 3.6);
      tracer_courbe(d, bt, sombre, {43 - m, 57}, {50, 65 + 2 * m}, {57 + m, 57}, 2.6);
      dessiner_joues(d, bt, m);
      return;
    case GenreDeReaction::NePasAimer:
      dessiner_oeil(d, bt, {40, 50}, 11, 11, 5.5, {-0.12 * p1.rotation, 2}, k);
      dessiner_oeil(d, bt, {60, 50}, 11, 11, 5.5, {-0.12 * p1.rotation, 2}, k);
      segment(d, bt, {33, 41}, {45, 37}, sombre, 2.4);
      segment(d, bt, {55, 37}, {67, 41}, sombre, 2.4);
      tracer_courbe(d, bt, sombre, {44, 63}, {50, 57}, {56, 63}, 2.6);
      return;
    case GenreDeReaction::Rire: {
      const std::array<Point, 3> gauche{{{34, 44}, {42, 49}, {34, 54}}};
      const std::array<Point, 3> droite{{{66, 44}, {58, 49}, {66, 54}}};
      tracer(d, bt, gauche, false, blanc, 1, 3.4, true);
      tracer(d, bt, droite, false, blanc, 1, 3.4, true);
      const double profondeur = 8 + 3.5 * std::max(m, 0.6 * std::max(p1.rebond, 0.0));
      std::vector<Point> bouche{{41, 56}, {59, 56}};
      for (int i = 1; i <= 16; ++i) {
        const double u = i / 16.0, v = 1 - u;
        bouche.push_back({v * v * 59 + 2 * u * v * 50 + u * u * 41,
                          v * v * 56 + 2 * u * v * (56 + 1.9 * profondeur) + u * u * 56});
      }
      remplir(d, bt, bouche, sombre, 1);
      const auto l = decouper_polygone(contour_ellipse(50, 59 + 0.55 * profondeur, 5, 3), bouche);
      remplir(d, bt, l, langue, 1);
      dessiner_joues(d, bt, m);
      return;
    }
    case GenreDeReaction::Souligner: {
      const double e = surprise(t, b);
      const double g = 1 + 0.16 * e;
      const double pupille = 5 * (1 - 0.12 * std::max(e, 0.0));
      dessiner_oeil(d, bt, {40, 49}, 15 * g, 16 * g, pupille, {0, 0}, k);
      dessiner_oeil(d, bt, {60, 49}, 15 * g, 16 * g, pupille, {0, 0}, k);
      const double s = 2.5 * e;
      tracer_courbe(d, bt, sombre, {33, 38 - s}, {39, 32 - s}, {46, 37 - s}, 2.4);
      tracer_courbe(d, bt, sombre, {54, 37 - s}, {61, 32 - s}, {67, 38 - s}, 2.4);
      const double r = (8 + 2.5 * std::max(e, 0.0)) / 2;
      remplir(d, bt, contour_ellipse(50, 58 + r, 3.5, r), sombre, 1);
      return;
    }
    case GenreDeReaction::Questionner: {
      const double q = inclinaison(t, b);
      const Point regard{2 - 3.5 * q, -2.5 - 0.5 * q};
      dessiner_oeil(d, bt, {40, 49}, 11, 13, 5.5, regard, k);
      dessiner_oeil(d, bt, {60, 49}, 13.5, 16, 6, regard, k);
      segment(d, bt, {34, 40}, {45, 40}, sombre, 2.4);
      tracer_courbe(d, bt, sombre, {54, 37}, {60, 29 - 2.5 * q}, {67, 36}, 2.4);
      segment(d, bt, {45, 62 - q}, {55, 59 + q}, sombre, 2.4);
      return;
    }
    default: {
      const double j = battement_de_coeur(std::max(t - 0.05, 0.0)).first;
      const double z = 15 * (1 + 0.2 * j * b);
      for (Point c : {Point{40, 49}, Point{60, 49}}) {
        const auto contour = contour_coeur(c.x, c.y, z);
        tracer(d, bt, contour, true, blanc, 1, 2, false);
        remplir(d, bt, contour, coeur, 1);
        remplir(d, bt, cercle(c.x - 0.2 * z, c.y - 0.12 * z, 0.09 * z), blanc, 0.9);
      }
      tracer_courbe(d, bt, sombre, {45, 59}, {50, 64}, {55, 59}, 2.4);
      dessiner_joues(d, bt, j * b);
      return;
    }
  }
}

void main_et_bras(DessinDeReaction& d, const T& bt, const Pose& p1, const ParametresDeReaction& p, const Theme& th) {
  const bool pouce_leve = p.genre == GenreDeReaction::Aimer;
  const double y = pouce_leve ? 60 : 52;
  segment(d, bt, {68, 60}, {80, y}, th.milieu, 6);
  const Pose p3 = pose_de_reaction(p.genre, std::max(p.temps - 0.08, 0.0), p.intensite, p.phase);
  const double angle = pouce_leve ? 10 * p3.rebond - 14 * p3.saut
                                  : 1.4 * (p3.rotation - p1.rotation) +
                                        4 * p.intensite * std::sin(2 * pi * (p.temps / 1.6 + p.phase));
  const T h = bt * T::translation(80, y) * T::rotation(angle);
  const auto poing = contour_arrondi(-10, -8, 20, 16, 6);
  const auto pouce = contour_arrondi(-9.5, pouce_leve ? -22 : 4, 8.5, 18, 4.25);
  tracer(d, h, poing, true, th.contour, 0.75, 4.4, true);
  tracer(d, h, pouce, true, th.contour, 0.75, 4.4, true);
  remplir(d, h, poing, th.main, 1);
  remplir(d, h, pouce, th.main, 1);
  const std::array<Point, 2> doigt1{{{1, -2.5}, {8, -2.5}}}, doigt2{{{1, 2.5}, {8, 2.5}}};
  tracer(d, h, doigt1, false, th.contour, 0.75, 1.4, true);
  tracer(d, h, doigt2, false, th.contour, 0.75, 1.4, true);
}

void etincelle(DessinDeReaction& d, const T& m0, const Pose& p1, const ParametresDeReaction& p) {
  const double m = p1.saut;
  const double z = 14 * (0.8 + 0.3 * m + 0.1 * p.intensite * std::sin(2 * pi * (p.temps / 1.1 + p.phase)));
  const double o = 0.14 * z;
  const std::array<Point, 8> points{{{0, -z / 2}, {o, -o}, {z / 2, 0}, {o, o}, {0, z / 2}, {-o, o}, {-z / 2, 0}, {-o, -o}}};
  const T t = m0 * T::translation(18, 18) * T::rotation(25 * m);
  remplir(d, t, points, blanc, 1);
  tracer(d, t, points, true, bord_d_etincelle, 1, 1, false);
}

void larmes(DessinDeReaction& d, const T& m0, const ParametresDeReaction& p) {
  const double b = p.intensite;
  for (auto [cote, decalage] : {std::pair{-1.0, 0.0}, std::pair{1.0, 0.35 + 0.2 * p.phase}}) {
    const double u = modulo(decalage + p.temps, 0.85) / 0.85;
    const double x = 50 + 23 * cote + b * (cote * (22 + 13 * (1 - std::pow(1 - u, 3))) - 23 * cote);
    const double y = 52 + b * (22 * u * u - 4 * u - 5);
    const double f = 8 * (1 + b * (0.4 * depassement(std::min(u / 0.2, 1.0)) - 0.4));
    const double r = f / 2;
    std::vector<Point> c{{x, y - 0.75 * f}};
    ajouter_cubique(c, {x + 0.15 * f, y - 0.3 * f}, {x + 0.5 * f, y - 0.15 * f}, {x + 0.5 * f, y + 0.1 * f});
    for (int k = 1; k <= 16; ++k) {
      const double a = k * pi / 16;
      c.push_back({x + r * std::cos(a), y + 0.1 * f + r * std::sin(a)});
    }
    ajouter_cubique(c, {x - 0.5 * f, y - 0.15 * f}, {x - 0.15 * f, y - 0.3 * f}, {x, y - 0.75 * f});
    Calque calque{{}, 1 - b * adoucir(2 * (u - 0.5))};
    remplir(calque.formes, m0, c, larme, 1);
    tracer(calque.formes, m0, c, true, bord_de_larme, 1, 1.4, false);
    d.push_back({std::move(calque)});
  }
}

void exclamations(DessinDeReaction& d, const T& m0, const ParametresDeReaction& p) {
  const double b = p.intensite;
  struct Marque {
    double x, angle, delai;
  };
  for (const Marque& mq : {Marque{74, -10, 0}, Marque{87, 8, 0.07}}) {
    const double cycle = modulo(p.temps, 1.8);
    const double c = cycle - 0.2 - mq.delai;
    const double a = c < 0 ? 1 - 0.4 * adoucir(cycle / (0.2 + mq.delai))
                           : 0.6 + 0.4 * depassement(std::min(c / 0.22, 1.0));
    const double echelle = 1 + b * (a - 1);
    const double w = c >= 0.22 ? std::exp(-5 * (c - 0.22)) * std::cos(22 * (c - 0.22)) : 0;
    const T t = m0 * T::translation(mq.x, 26) * T::rotation(mq.angle + 12 * b * w) * T::echelle(echelle, echelle);
    const auto barre = contour_arrondi(-3, -22, 6, 15, 3);
    const auto point = cercle(0, -2, 3.2);
    tracer(d, t, barre, true, blanc, 1, 2.4, false);
    remplir(d, t, barre, marques, 1);
    tracer(d, t, point, true, blanc, 1, 2.4, false);
    remplir(d, t, point, marques, 1);
  }
}

void question(DessinDeReaction& d, const T& m0, const ParametresDeReaction& p) {
  const Pose p4 = pose_de_reaction(GenreDeReaction::Questionner, std::max(p.temps - 0.25, 0.0), p.intensite, p.phase);
  const double y = 17 + 2.5 * p.intensite * std::sin(2 * pi * (p.temps / 1.5 + p.phase + 0.2));
  const double angle = (p4.rotation + 9) * 1.1 + 8;
  const T t = m0 * T::translation(84, y) * T::rotation(angle);
  std::vector<Point> crochet{{-6.5, -7}};
  ajouter_cubique(crochet, {-6.5, -14.5}, {7, -14.5}, {7, -7});
  ajouter_cubique(crochet, {7, -2}, {0.5, -1.5}, {0.5, 4});
  tracer(d, t, crochet, false, blanc, 1, 8.4, true);
  remplir(d, t, cercle(0.5, 10.5, 4.5), blanc, 1);
  tracer(d, t, crochet, false, marques, 1, 5.6, true);
  remplir(d, t, cercle(0.5, 10.5, 3.1), marques, 1);
}

}  // namespace

void dessiner_oeil(DessinDeReaction& d, const Transformation& t, Point centre, double largeur, double hauteur,
                   double pupille, Point regard, double k) {
  const T e = t * T::translation(centre.x, centre.y) * T::echelle(1, std::max(1 - k, 0.08));
  const auto blanc_de_l_oeil = contour_ellipse(0, 0, largeur / 2, hauteur / 2);
  remplir(d, e, blanc_de_l_oeil, blanc, 1);
  remplir(d, e, decouper_polygone(cercle(regard.x, regard.y, pupille / 2), blanc_de_l_oeil), sombre, 1);
  remplir(d, e,
          decouper_polygone(cercle(regard.x + 0.26 * pupille, regard.y - 0.26 * pupille, 0.18 * pupille),
                            blanc_de_l_oeil),
          blanc, 1);
}

void dessiner_joues(DessinDeReaction& d, const Transformation& t, double a) {
  remplir(d, t, cercle(30, 57, 3.8 + 0.6 * a), joues, 0.6 + 0.2 * a);
  remplir(d, t, cercle(70, 57, 3.8 + 0.6 * a), joues, 0.6 + 0.2 * a);
}

DessinDeReaction dessiner_reaction(const ParametresDeReaction& p) {
  DessinDeReaction d;
  const Theme th = theme(p.genre);
  const T m0 = p.echelle == 1 ? T{}
                              : T::translation(50, 54) * T::echelle(p.echelle, p.echelle) * T::translation(-50, -54);
  const Pose p1 = pose_de_reaction(p.genre, p.temps, p.intensite, p.phase);
  const T bt = m0 * T::translation(50 + p1.decalage_x, 80 + p1.decalage_y) * T::rotation(p1.rotation) *
               T::echelle(p1.echelle_x, p1.echelle_y) * T::translation(-50, -80);

  d.push_back({Halo{m0({50, 50}), 48 * m0.facteur(), th.halo}});
  const auto g = static_cast<std::uint8_t>(p.genre);
  const bool adorer = g == 0 || g > 5;
  if (adorer) coeurs(d, m0, p.temps, p.intensite, p.phase);
  queue(d, bt, p1, p, th);
  const auto corps = contour_du_corps();
  d.push_back({Corps{corps, bt, th.haut, th.milieu, th.bas}});
  tracer(d, bt, corps, true, th.contour, 0.75, 2.4, false);
  tracer(d, bt, corps, true, th.reflet, th.opacite_du_reflet, 1, false);
  visage(d, bt, p1, p);
  switch (p.genre) {
    case GenreDeReaction::Aimer:
      main_et_bras(d, bt, p1, p, th);
      etincelle(d, m0, p1, p);
      break;
    case GenreDeReaction::NePasAimer: main_et_bras(d, bt, p1, p, th); break;
    case GenreDeReaction::Rire: larmes(d, m0, p); break;
    case GenreDeReaction::Souligner: exclamations(d, m0, p); break;
    case GenreDeReaction::Questionner: question(d, m0, p); break;
    default: break;
  }
  return d;
}

}  // namespace orvath::composants::zerval::reaction
