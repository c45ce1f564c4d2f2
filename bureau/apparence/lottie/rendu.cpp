#include "bureau/apparence/lottie/rendu.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvath::apparence::lottie {

namespace {

struct Surface {
  cairo_surface_t* surface;
  cairo_t* cr;
  explicit Surface(PixmapLottie& p)
      : surface(cairo_image_surface_create_for_data(p.octets.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(p.largeur),
                                                    static_cast<int>(p.hauteur), static_cast<int>(p.largeur * 4))),
        cr(cairo_create(surface)) {}
  ~Surface() {
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
};

void poser_matrice(cairo_t* cr, const MatriceAffine& m) {
  const cairo_matrix_t c{m.sx, m.ky, m.kx, m.sy, m.tx, m.ty};
  cairo_set_matrix(cr, &c);
}

// False when cairo refuses the matrix (not invertible): nothing is drawn.
bool matrice_valide(const MatriceAffine& m) {
  const double det = static_cast<double>(m.sx) * m.sy - static_cast<double>(m.kx) * m.ky;
  return std::isfinite(det) && det != 0 && std::isfinite(m.tx) && std::isfinite(m.ty);
}

void poser_trace(cairo_t* cr, const Trace& t) {
  cairo_new_path(cr);
  std::size_t k = 0;
  PointF courant{};
  for (Verbe v : t.verbes) {
    switch (v) {
      case Verbe::Deplacer:
        courant = t.points[k++];
        cairo_move_to(cr, courant.x, courant.y);
        break;
      case Verbe::Ligne:
        courant = t.points[k++];
        cairo_line_to(cr, courant.x, courant.y);
        break;
      case Verbe::Quadratique: {
        const PointF c = t.points[k], f = t.points[k + 1];
        k += 2;
        cairo_curve_to(cr, courant.x + 2.0 / 3 * (c.x - courant.x), courant.y + 2.0 / 3 * (c.y - courant.y),
                       f.x + 2.0 / 3 * (c.x - f.x), f.y + 2.0 / 3 * (c.y - f.y), f.x, f.y);
        courant = f;
        break;
      }
      case Verbe::Cubique: {
        const PointF a = t.points[k], b = t.points[k + 1], f = t.points[k + 2];
        k += 3;
        cairo_curve_to(cr, a.x, a.y, b.x, b.y, f.x, f.y);
        courant = f;
        break;
      }
      case Verbe::Fermer: cairo_close_path(cr); break;
    }
  }
}

struct Couleur {
  double r, g, b, a;
};

Couleur couleur_de(std::span<const float> c, float opacite_pourcent, float heritee) {
  auto composante = [&](std::size_t i) { return i < c.size() ? std::clamp(c[i], 0.0f, 1.0f) : 0.0f; };
  const float a4 = c.size() >= 4 ? std::clamp(c[3], 0.0f, 1.0f) : 1.0f;
  Couleur r{composante(0), composante(1), composante(2), std::clamp(a4 * opacite_pourcent / 100 * heritee, 0.0f, 1.0f)};
  if (std::isnan(r.r) || std::isnan(r.g) || std::isnan(r.b) || std::isnan(r.a)) return {0, 0, 0, 1};
  return r;
}

void poser_trait(cairo_t* cr, const ParametresDeTrait& t) {
  cairo_set_line_width(cr, t.largeur);
  cairo_set_miter_limit(cr, t.limite_d_onglet);
  cairo_set_line_cap(cr, t.bout == Bout::Rond    ? CAIRO_LINE_CAP_ROUND
                         : t.bout == Bout::Carre ? CAIRO_LINE_CAP_SQUARE
                                                 : CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, t.jointure == Jointure::Ronde    ? CAIRO_LINE_JOIN_ROUND
                          : t.jointure == Jointure::Biseau ? CAIRO_LINE_JOIN_BEVEL
                                                           : CAIRO_LINE_JOIN_MITER);
  if (t.tirets) {
    std::vector<double> l(t.tirets->longueurs.begin(), t.tirets->longueurs.end());
    cairo_set_dash(cr, l.data(), static_cast<int>(l.size()), t.tirets->decalage);
  } else {
    cairo_set_dash(cr, nullptr, 0, 0);
  }
}

// Interpolation along stops kept in their stored order.
float le_long_des_arrets(std::span<const std::pair<float, float>> arrets, float q) {
  if (q <= arrets[0].first) return arrets[0].second;
  for (std::size_t k = 0; k + 1 < arrets.size(); ++k) {
    const auto [p0, v0] = arrets[k];
    const auto [p1, v1] = arrets[k + 1];
    if (q <= p1) {
      const float t = p1 > p0 ? (q - p0) / (p1 - p0) : 0;
      return v0 + (v1 - v0) * t;
    }
  }
  return arrets.back().second;
}

cairo_pattern_t* motif_de_degrade(const Degrade& d, float image, float heritee) {
  const auto v = evaluer_propriete(d.degrade.valeurs, image);
  const std::uint64_t p = d.degrade.nombre_d_arrets;
  if (p == 0 || v.size() < 4 * p) return nullptr;
  std::vector<std::pair<float, float>> rouge, vert, bleu, alpha;
  std::vector<float> positions;
  for (std::uint64_t i = 0; i < p; ++i) {
    const float pos = v[4 * i];
    rouge.push_back({pos, v[4 * i + 1]});
    vert.push_back({pos, v[4 * i + 2]});
    bleu.push_back({pos, v[4 * i + 3]});
    positions.push_back(pos);
  }
  for (std::size_t i = 4 * p; i + 1 < v.size(); i += 2) {
    alpha.push_back({v[i], v[i + 1]});
    positions.push_back(v[i]);
  }
  std::sort(positions.begin(), positions.end());
  std::vector<float> gardees;
  for (float q : positions) {
    if (gardees.empty() || q - gardees.back() >= 0.0001f) gardees.push_back(q);
  }
  const float o = scalaire_de(evaluer_propriete(d.opacite, image));
  const PointF s = point_de(evaluer_propriete(d.degrade.debut, image));
  const PointF e = point_de(evaluer_propriete(d.degrade.fin, image));
  cairo_pattern_t* motif;
  if (d.degrade.radial) {
    const float r = std::hypot(e.x - s.x, e.y - s.y);
    if (!(r > 0) || !std::isfinite(r)) return nullptr;
    motif = cairo_pattern_create_radial(s.x, s.y, 0, s.x, s.y, r);
  } else {
    if (s == e || !std::isfinite(s.x + s.y + e.x + e.y)) return nullptr;
    motif = cairo_pattern_create_linear(s.x, s.y, e.x, e.y);
  }
  for (float q : gardees) {
    const float a = alpha.empty() ? 1 : le_long_des_arrets(alpha, q);
    auto c = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
    cairo_pattern_add_color_stop_rgba(motif, c(q), c(le_long_des_arrets(rouge, q)), c(le_long_des_arrets(vert, q)),
                                      c(le_long_des_arrets(bleu, q)), c(c(a) * o / 100 * heritee));
  }
  cairo_pattern_set_extend(motif, CAIRO_EXTEND_PAD);
  return motif;
}

std::optional<Trace> joindre(std::span<const std::optional<Trace>> traces) {
  std::vector<const Trace*> valides;
  for (const auto& t : traces) {
    if (t) valides.push_back(&*t);
  }
  if (valides.empty()) return std::nullopt;
  if (valides.size() == 1) return *valides[0];
  Trace j;
  for (const auto* t : valides) {
    j.verbes.insert(j.verbes.end(), t->verbes.begin(), t->verbes.end());
    j.points.insert(j.points.end(), t->points.begin(), t->points.end());
  }
  if (j.verbes.size() < 2) return std::nullopt;
  return j;
}

void peindre(cairo_t* cr, const FormeLottie& style, const Trace& trace, const MatriceAffine& m, float image,
             float heritee) {
  if (!matrice_valide(m)) return;
  if (const auto* f = std::get_if<Remplissage>(&style.v)) {
    const Couleur c = couleur_de(evaluer_propriete(f->couleur, image), scalaire_de(evaluer_propriete(f->opacite, image)), heritee);
    poser_matrice(cr, m);
    poser_trace(cr, trace);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_set_fill_rule(cr, f->regle == RegleDeRemplissage::PairImpair ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
  } else if (const auto* s = std::get_if<Contour>(&style.v)) {
    const auto t = evaluer_trait(s->style, image);
    if (!(t.largeur > 0)) return;
    const Couleur c = couleur_de(evaluer_propriete(s->couleur, image), scalaire_de(evaluer_propriete(s->opacite, image)), heritee);
    poser_matrice(cr, m);
    poser_trace(cr, trace);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    poser_trait(cr, t);
    cairo_stroke(cr);
  } else if (const auto* d = std::get_if<Degrade>(&style.v)) {
    ParametresDeTrait t;
    if (d->trait) {
      t = evaluer_trait(d->style, image);
      if (!(t.largeur > 0)) return;
    }
    cairo_pattern_t* motif = motif_de_degrade(*d, image, heritee);
    if (!motif) return;
    poser_matrice(cr, m);
    poser_trace(cr, trace);
    cairo_set_source(cr, motif);
    if (d->trait) {
      poser_trait(cr, t);
      cairo_stroke(cr);
    } else {
      cairo_set_fill_rule(cr, d->regle == RegleDeRemplissage::PairImpair ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      cairo_fill(cr);
    }
    cairo_pattern_destroy(motif);
  }
}

void dessiner(cairo_t* cr, std::span<const FormeLottie> formes, const MatriceAffine& matrice, float image,
              float opacite) {
  struct Entree {
    const Groupe* groupe = nullptr;
    MatriceAffine matrice;
    float opacite = 1;
    const FormeLottie* style = nullptr;
    std::size_t traces = 0;
    std::optional<Trace> trace;
  };
  std::vector<Entree> entrees;
  std::vector<std::optional<Trace>> traces;
  auto style_apres = [&](std::size_t i) {
    for (std::size_t j = i + 1; j < formes.size(); ++j) {
      const auto& v = formes[j].v;
      if (std::holds_alternative<Remplissage>(v) || std::holds_alternative<Contour>(v) || std::holds_alternative<Degrade>(v))
        return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < formes.size(); ++i) {
    const auto& f = formes[i];
    if (const auto* g = std::get_if<Groupe>(&f.v)) {
      auto [m, o] = g->transformation ? matrice_de_transformation(*g->transformation, image)
                                      : std::pair{MatriceAffine{}, 1.0f};
      entrees.push_back({g, m, o, nullptr, 0, std::nullopt});
      if (style_apres(i)) {
        for (auto& t : collecter_traces(g->elements, image)) traces.push_back(transformer(t, m));
      }
    } else if (const auto* r = std::get_if<Rognage>(&f.v)) {
      const float d = scalaire_de(evaluer_propriete(r->debut, image)) / 100;
      const float e = scalaire_de(evaluer_propriete(r->fin, image)) / 100;
      const float o = scalaire_de(evaluer_propriete(r->decalage, image)) / 360;
      std::vector<std::optional<Trace>> rognees;
      for (const auto& t : traces) {
        if (!t) continue;
        if (auto x = rogner_trace(*t, d, e, o)) rognees.push_back(std::move(*x));
      }
      traces = std::move(rognees);
    } else if (std::holds_alternative<Remplissage>(f.v) || std::holds_alternative<Contour>(f.v) ||
               std::holds_alternative<Degrade>(f.v)) {
      entrees.push_back({nullptr, {}, 1, &f, traces.size(), std::nullopt});
    } else {
      traces.push_back(trace_de_forme(f, image));
    }
  }
  for (auto& e : entrees) {
    if (e.style) e.trace = joindre(std::span(traces).first(std::min(e.traces, traces.size())));
  }
  for (auto it = entrees.rbegin(); it != entrees.rend(); ++it) {
    if (it->groupe) {
      const float o = it->opacite * opacite;
      if (o <= 0.001f) continue;
      dessiner(cr, it->groupe->elements, matrice * it->matrice, image, o);
    } else if (it->trace) {
      peindre(cr, *it->style, *it->trace, matrice, image, opacite);
    }
  }
}

void fondu_de_plaque(PixmapLottie& p, float intensite) {
  const std::uint32_t w = p.largeur;
  for (std::uint32_t x = 0; x < w; ++x) {
    const float f =
        std::clamp(((static_cast<float>(x) / static_cast<float>(w)) - 0.25f) / 0.3f, 0.0f, 1.0f) * intensite;
    if (f >= 1) continue;
    for (std::uint32_t y = 0; y < p.hauteur; ++y) {
      std::uint8_t* px = &p.octets[(std::size_t{y} * w + x) * 4];
      const unsigned a = px[3];
      if (a == 0) continue;
      const unsigned na = static_cast<unsigned>(std::clamp(std::lround(static_cast<float>(a) * f), 0L, 255L));
      for (int k = 0; k < 3; ++k) {
        const unsigned droit = std::min((2u * px[k] * 255u + a) / (2u * a), 255u);
        px[k] = static_cast<std::uint8_t>((droit * na + 127) / 255);
      }
      px[3] = static_cast<std::uint8_t>(na);
    }
  }
}

}  // namespace

void dessiner_formes(std::span<const FormeLottie> formes, const MatriceAffine& matrice, PixmapLottie& pixmap,
                     float image, float opacite) {
  Surface s(pixmap);
  dessiner(s.cr, formes, matrice, image, opacite);
}

void rendre_image_lottie(const AnimationLottie& animation, bool plaque, PixmapLottie& pixmap, float image,
                         float intensite) {
  if (pixmap.largeur == 0 || pixmap.hauteur == 0) return;
  const float sx = static_cast<float>(pixmap.largeur) / animation.largeur;
  const float sy = static_cast<float>(pixmap.hauteur) / animation.hauteur;
  MatriceAffine base = MatriceAffine::echelle(sx, sy);
  if (plaque) {
    const float k = std::isnan(sy) ? sx : std::max(sx, sy);
    const float tx = static_cast<float>(pixmap.largeur) - animation.largeur * k;
    const float ty = (static_cast<float>(pixmap.hauteur) - animation.hauteur * k) * 0.5f;
    base = MatriceAffine::translation(tx, ty) * MatriceAffine::echelle(k, k);
  }
  {
    Surface s(pixmap);
    for (auto it = animation.calques.rbegin(); it != animation.calques.rend(); ++it) {
      if (!(it->entree <= image && image < it->sortie)) continue;
      const float locale = image - it->debut;
      auto [m, o] = matrice_de_transformation(it->transformation, locale);
      if (o <= 0.001f) continue;
      dessiner(s.cr, it->formes, base * m, locale, o);
    }
  }
  if (plaque) fondu_de_plaque(pixmap, intensite);
}

std::shared_ptr<const cadriciel::cadre::ImageDeRendu> vers_image_de_rendu(const PixmapLottie& pixmap) {
  if (pixmap.octets.size() < std::size_t{pixmap.largeur} * pixmap.hauteur * 4 || pixmap.octets.size() % 4 != 0) {
    std::fputs("la taille de l'image\n", stderr);
    std::abort();
  }
  return composants::image_de_rendu(pixmap);
}

}  // namespace orvath::apparence::lottie
