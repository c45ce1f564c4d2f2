#include "bureau/apparence/lottie/evaluation.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace orvath::apparence::lottie {

void ConstructeurDeTrace::deplacer(PointF p) {
  t_.verbes.push_back(Verbe::Deplacer);
  t_.points.push_back(p);
}
void ConstructeurDeTrace::ligne(PointF p) {
  t_.verbes.push_back(Verbe::Ligne);
  t_.points.push_back(p);
}
void ConstructeurDeTrace::quadratique(PointF c, PointF p) {
  t_.verbes.push_back(Verbe::Quadratique);
  t_.points.insert(t_.points.end(), {c, p});
}
void ConstructeurDeTrace::cubique(PointF c1, PointF c2, PointF p) {
  t_.verbes.push_back(Verbe::Cubique);
  t_.points.insert(t_.points.end(), {c1, c2, p});
}
void ConstructeurDeTrace::fermer() { t_.verbes.push_back(Verbe::Fermer); }

std::optional<Trace> ConstructeurDeTrace::finir() && {
  if (t_.verbes.size() < 2) return std::nullopt;
  return std::move(t_);
}

MatriceAffine operator*(const MatriceAffine& a, const MatriceAffine& b) {
  return {a.sx * b.sx + a.kx * b.ky, a.sx * b.kx + a.kx * b.sy, a.ky * b.sx + a.sy * b.ky,
          a.ky * b.kx + a.sy * b.sy, a.sx * b.tx + a.kx * b.ty + a.tx, a.ky * b.tx + a.sy * b.ty + a.ty};
}

Trace transformer(const Trace& t, const MatriceAffine& m) {
  Trace r;
  r.verbes = t.verbes;
  r.points.reserve(t.points.size());
  for (auto p : t.points) r.points.push_back(m(p));
  return r;
}

PointF point_de(std::span<const float> v) { return {v.size() > 0 ? v[0] : 0, v.size() > 1 ? v[1] : 0}; }
float scalaire_de(std::span<const float> v) { return v.empty() ? 0 : v[0]; }

float courbe_bezier_temps(float x1, float y1, float x2, float y2, float u) {
  auto courbe = [](float a, float b, float s) {
    const float r = 1 - s;
    return 3 * a * s * r * r + 3 * b * s * s * r + s * s * s;
  };
  float s = u, bas = 0, haut = 1;
  for (int i = 0; i < 24; ++i) {
    const float x = courbe(x1, x2, s);
    if (std::fabs(x - u) < 0.0001f) break;
    if (u > x) bas = s;
    else haut = s;
    s = (bas + haut) / 2;
  }
  return courbe(y1, y2, s);
}

namespace {

// The segment that holds the frame: (the keyframe, the next one or none,
// the eased progress). `cles` is not empty.
template <typename Cle>
std::tuple<const Cle*, const Cle*, float> segment(const std::vector<Cle>& cles, float image) {
  if (cles.size() == 1 || image <= cles.front().t) return {&cles.front(), nullptr, 0};
  std::size_t j = 0;
  for (; j + 1 < cles.size(); ++j) {
    if (image < cles[j + 1].t) break;
  }
  if (j + 1 >= cles.size()) return {&cles.back(), nullptr, 0};
  const Cle& a = cles[j];
  const Cle& b = cles[j + 1];
  if (a.h || a.t >= b.t) return {&a, nullptr, 0};
  float u = (image - a.t) / (b.t - a.t);
  if (a.o && a.i) u = courbe_bezier_temps(a.o->first, a.o->second, a.i->first, a.i->second, u);
  return {&a, &b, u};
}

float lerp(float a, float b, float u) { return a + (b - a) * u; }

std::optional<Trace> construire(const TraceLottie& t) {
  const std::size_t n = t.v.size();
  if (n < 2) return std::nullopt;
  auto tangente = [](const std::vector<PointLottie>& l, std::size_t i) {
    return i < l.size() ? PointF{l[i].x, l[i].y} : PointF{};
  };
  auto v = [&](std::size_t i) { return PointF{t.v[i].x, t.v[i].y}; };
  auto plus = [](PointF a, PointF b) { return PointF{a.x + b.x, a.y + b.y}; };
  ConstructeurDeTrace c;
  c.deplacer(v(0));
  for (std::size_t i = 0; i + 1 < n; ++i) {
    c.cubique(plus(v(i), tangente(t.o, i)), plus(v(i + 1), tangente(t.i, i + 1)), v(i + 1));
  }
  if (t.ferme) {
    c.cubique(plus(v(n - 1), tangente(t.o, n - 1)), plus(v(0), tangente(t.i, 0)), v(0));
    c.fermer();
  }
  return std::move(c).finir();
}

TraceLottie interpoler(const TraceLottie& a, const TraceLottie& b, float u) {
  if (a.v.size() != b.v.size()) return a;
  TraceLottie r;
  r.ferme = a.ferme;
  auto melanger = [&](const std::vector<PointLottie>& x, const std::vector<PointLottie>& y) {
    std::vector<PointLottie> m;
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) m.push_back({lerp(x[i].x, y[i].x, u), lerp(x[i].y, y[i].y, u)});
    return m;
  };
  r.v = melanger(a.v, b.v);
  r.i = melanger(a.i, b.i);
  r.o = melanger(a.o, b.o);
  return r;
}

std::optional<Trace> trace_de_chemin(const Chemin& c, float image) {
  if (c.trace.cles.empty()) return construire(c.trace.statique);
  auto [a, b, u] = segment(c.trace.cles, image);
  if (!b) return construire(a->s);
  return construire(interpoler(a->s, b->s, u));
}

std::optional<Trace> trace_d_ellipse(const Ellipse& e, float image) {
  const PointF p = point_de(evaluer_propriete(e.position, image));
  const PointF s = point_de(evaluer_propriete(e.taille, image));
  const float rx = s.x / 2, ry = s.y / 2;
  if (!(rx > 0) || !(ry > 0)) return std::nullopt;
  constexpr float k = 0.5522848f;
  ConstructeurDeTrace c;
  c.deplacer({p.x, p.y - ry});
  c.cubique({p.x + k * rx, p.y - ry}, {p.x + rx, p.y - k * ry}, {p.x + rx, p.y});
  c.cubique({p.x + rx, p.y + k * ry}, {p.x + k * rx, p.y + ry}, {p.x, p.y + ry});
  c.cubique({p.x - k * rx, p.y + ry}, {p.x - rx, p.y + k * ry}, {p.x - rx, p.y});
  c.cubique({p.x - rx, p.y - k * ry}, {p.x - k * rx, p.y - ry}, {p.x, p.y - ry});
  c.fermer();
  return std::move(c).finir();
}

std::optional<Trace> trace_de_rectangle(const Rectangle& r, float image) {
  const PointF p = point_de(evaluer_propriete(r.position, image));
  const PointF s = point_de(evaluer_propriete(r.taille, image));
  const float arrondi = scalaire_de(evaluer_propriete(r.arrondi, image));
  const float g = p.x - s.x / 2, d = p.x + s.x / 2, h = p.y - s.y / 2, b = p.y + s.y / 2;
  const float rho = std::max(std::min({arrondi, s.x / 2, s.y / 2}), 0.0f);
  ConstructeurDeTrace c;
  if (rho > 0) {
    const float t = 0.44771522f * rho;
    c.deplacer({d, h + rho});
    c.ligne({d, b - rho});
    c.cubique({d, b - t}, {d - t, b}, {d - rho, b});
    c.ligne({g + rho, b});
    c.cubique({g + t, b}, {g, b - t}, {g, b - rho});
    c.ligne({g, h + rho});
    c.cubique({g, h + t}, {g + t, h}, {g + rho, h});
    c.ligne({d - rho, h});
    c.cubique({d - t, h}, {d, h + t}, {d, h + rho});
  } else {
    c.deplacer({d, h});
    c.ligne({d, b});
    c.ligne({g, b});
    c.ligne({g, h});
  }
  c.fermer();
  return std::move(c).finir();
}

std::optional<Trace> trace_d_etoile(const Etoile& e, float image) {
  const auto pt = evaluer_propriete(e.points, image);
  const int n = pt.empty() ? 2 : std::max(2, static_cast<int>(std::round(pt[0])));
  const auto r = evaluer_propriete(e.rotation, image);
  const float depart = r.empty() ? -std::numbers::pi_v<float> / 2 : (r[0] - 90) * 0.017453292f;
  const float exterieur = scalaire_de(evaluer_propriete(e.rayon_exterieur, image));
  const float interieur = scalaire_de(evaluer_propriete(e.rayon_interieur, image));
  const PointF p = point_de(evaluer_propriete(e.position, image));
  const bool polygone = e.type == 2;
  const int sommets = polygone ? n : 2 * n;
  ConstructeurDeTrace c;
  for (int i = 0; i < sommets; ++i) {
    const float a = depart + static_cast<float>(i) * 2 * std::numbers::pi_v<float> / static_cast<float>(sommets);
    const float rayon = polygone || i % 2 == 0 ? exterieur : interieur;
    const PointF q{p.x + rayon * std::cos(a), p.y + rayon * std::sin(a)};
    if (i == 0) c.deplacer(q);
    else c.ligne(q);
  }
  c.fermer();
  return std::move(c).finir();
}

}  // namespace

std::vector<float> evaluer_propriete(const ProprieteAnimee& p, float image) {
  if (!p.animee()) return p.statique;
  auto [a, b, u] = segment(p.cles, image);
  if (!b) return a->s;
  std::vector<float> r(a->s.size());
  for (std::size_t m = 0; m < r.size(); ++m) r[m] = lerp(a->s[m], m < b->s.size() ? b->s[m] : 0, u);
  return r;
}

std::pair<MatriceAffine, float> matrice_de_transformation(const TransformationLottie& t, float image) {
  const PointF p = point_de(evaluer_propriete(t.position, image));
  const PointF a = point_de(evaluer_propriete(t.ancre, image));
  const PointF s = point_de(evaluer_propriete(t.echelle, image));
  const float r = scalaire_de(evaluer_propriete(t.rotation, image)) * 0.017453292f;
  const float o = scalaire_de(evaluer_propriete(t.opacite, image));
  const float co = std::cos(r), si = std::sin(r);
  const MatriceAffine rot{co, -si, si, co, 0, 0};
  const MatriceAffine m = MatriceAffine::translation(p.x, p.y) * rot * MatriceAffine::echelle(s.x / 100, s.y / 100) *
                          MatriceAffine::translation(-a.x, -a.y);
  return {m, std::clamp(o / 100, 0.0f, 1.0f)};
}

std::optional<Trace> trace_de_forme(const FormeLottie& forme, float image) {
  if (const auto* c = std::get_if<Chemin>(&forme.v)) return trace_de_chemin(*c, image);
  if (const auto* e = std::get_if<Ellipse>(&forme.v)) return trace_d_ellipse(*e, image);
  if (const auto* r = std::get_if<Rectangle>(&forme.v)) return trace_de_rectangle(*r, image);
  if (const auto* s = std::get_if<Etoile>(&forme.v)) return trace_d_etoile(*s, image);
  return std::nullopt;
}

std::vector<Trace> collecter_traces(std::span<const FormeLottie> formes, float image) {
  std::vector<Trace> traces;
  for (const auto& f : formes) {
    if (const auto* g = std::get_if<Groupe>(&f.v)) {
      const MatriceAffine m = g->transformation ? matrice_de_transformation(*g->transformation, image).first
                                                : MatriceAffine{};
      for (auto& t : collecter_traces(g->elements, image)) traces.push_back(m.est_identite() ? std::move(t) : transformer(t, m));
    } else if (const auto* r = std::get_if<Rognage>(&f.v)) {
      const float d = scalaire_de(evaluer_propriete(r->debut, image)) / 100;
      const float e = scalaire_de(evaluer_propriete(r->fin, image)) / 100;
      const float o = scalaire_de(evaluer_propriete(r->decalage, image)) / 360;
      std::vector<Trace> rognees;
      for (const auto& t : traces) {
        if (auto x = rogner_trace(t, d, e, o)) rognees.push_back(std::move(*x));
      }
      traces = std::move(rognees);
    } else if (auto t = trace_de_forme(f, image)) {
      traces.push_back(std::move(*t));
    }
  }
  return traces;
}

std::optional<Trace> rogner_trace(const Trace& t, float debut, float fin, float decalage) {
  float bas = std::min(debut, fin), haut = std::max(debut, fin);
  if (haut - bas >= 0.9999f) return t;
  if (haut - bas <= 0.0001f) return std::nullopt;
  bas += decalage;
  haut += decalage;
  const float entier = std::floor(bas);
  bas -= entier;
  haut -= entier;
  // The path flattened into one polyline.
  std::vector<PointF> p;
  PointF depart{}, courant{};
  std::size_t k = 0;
  for (Verbe v : t.verbes) {
    switch (v) {
      case Verbe::Deplacer:
        courant = depart = t.points[k++];
        p.push_back(courant);
        break;
      case Verbe::Ligne:
        courant = t.points[k++];
        p.push_back(courant);
        break;
      case Verbe::Quadratique: {
        const PointF c = t.points[k], f = t.points[k + 1];
        k += 2;
        for (int i = 1; i <= 12; ++i) {
          const float u = static_cast<float>(i) / 12, r = 1 - u;
          p.push_back({r * r * courant.x + 2 * u * r * c.x + u * u * f.x, r * r * courant.y + 2 * u * r * c.y + u * u * f.y});
        }
        courant = f;
        break;
      }
      case Verbe::Cubique: {
        const PointF c1 = t.points[k], c2 = t.points[k + 1], f = t.points[k + 2];
        k += 3;
        for (int i = 1; i <= 16; ++i) {
          const float u = static_cast<float>(i) * 0.0625f, r = 1 - u;
          const float a = r * r * r, b = 3 * r * r * u, c = 3 * r * u * u, d = u * u * u;
          p.push_back({a * courant.x + b * c1.x + c * c2.x + d * f.x, a * courant.y + b * c1.y + c * c2.y + d * f.y});
        }
        courant = f;
        break;
      }
      case Verbe::Fermer:
        courant = depart;
        p.push_back(depart);
        break;
    }
  }
  if (p.size() < 2) return std::nullopt;
  std::vector<float> longueurs(p.size() - 1);
  float total = 0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    longueurs[i] = std::hypot(p[i + 1].x - p[i].x, p[i + 1].y - p[i].y);
    total += longueurs[i];
  }
  if (!(total > 0)) return std::nullopt;
  ConstructeurDeTrace c;
  auto emettre = [&](float d0, float d1) {
    float f = 0;
    bool premier = true;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      const float l = longueurs[i];
      if (l > 0 && f <= d1 && f + l >= d0) {
        auto a = [&](float fraction) {
          fraction = std::clamp(fraction, 0.0f, 1.0f);
          return PointF{p[i].x + (p[i + 1].x - p[i].x) * fraction, p[i].y + (p[i + 1].y - p[i].y) * fraction};
        };
        if (premier) {
          c.deplacer(a((std::max(f, d0) - f) / l));
          premier = false;
        }
        c.ligne(a((std::min(f + l, d1) - f) / l));
      }
      f += l;
    }
  };
  if (haut <= 1) {
    emettre(bas * total, haut * total);
  } else {
    emettre(bas * total, total);
    emettre(0, (haut - 1) * total);
  }
  return std::move(c).finir();
}

ParametresDeTrait evaluer_trait(const StyleDeTrait& style, float image) {
  ParametresDeTrait p;
  p.largeur = std::max(scalaire_de(evaluer_propriete(style.largeur, image)), 0.0f);
  p.limite_d_onglet = style.limite_d_onglet;
  p.bout = style.bout;
  p.jointure = style.jointure;
  if (style.tirets.size() < 2) return p;
  Tirets t;
  bool positive = false;
  for (const auto& l : style.tirets) {
    const float v = std::max(scalaire_de(evaluer_propriete(l, image)), 0.0f);
    positive |= v > 0;
    t.longueurs.push_back(v);
  }
  if (!positive) return p;
  if (t.longueurs.size() % 2 == 1) {
    const auto n = t.longueurs.size();
    for (std::size_t i = 0; i < n; ++i) t.longueurs.push_back(t.longueurs[i]);
  }
  t.decalage = style.decalage_des_tirets ? scalaire_de(evaluer_propriete(*style.decalage_des_tirets, image)) : 0;
  if (!std::isfinite(t.decalage)) return p;
  float somme = 0;
  for (float l : t.longueurs) somme += l;
  if (!(somme > 0) || !std::isfinite(somme)) return p;
  p.tirets = std::move(t);
  return p;
}

}  // namespace orvath::apparence::lottie
