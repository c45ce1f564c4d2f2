#include <string_view>

#include "bureau/apparence/lottie/modele.hpp"

namespace orvath::apparence::lottie {

namespace {

bool est_entier(const ValeurRequete* v, std::uint64_t n) {
  return v && v->est_non_signe() && v->non_signe() == n;
}

std::optional<float> nombre(const ValeurRequete* v) {
  if (!v || !v->est_nombre()) return std::nullopt;
  return static_cast<float>(*v->comme_f64());
}

std::optional<Poignee> poignee(const ValeurRequete* v) {
  if (!v || !v->est_objet()) return std::nullopt;
  const auto x = lire_nombres(v->trouver("x"));
  const auto y = lire_nombres(v->trouver("y"));
  if (x.empty() || y.empty()) return std::nullopt;
  return Poignee{x[0], y[0]};
}

std::optional<CleDAnimation> lire_cle(const ValeurRequete& e) {
  if (!e.est_objet()) return std::nullopt;
  const auto t = nombre(e.trouver("t"));
  const auto* s = e.trouver("s");
  if (!t || !s) return std::nullopt;
  return CleDAnimation{*t, lire_nombres(s), poignee(e.trouver("o")), poignee(e.trouver("i")), est_entier(e.trouver("h"), 1)};
}

std::vector<PointLottie> lire_points(const ValeurRequete* v) {
  std::vector<PointLottie> points;
  if (!v || !v->est_tableau()) return points;
  for (const auto& e : v->elements()) {
    const auto n = lire_nombres(&e);
    points.push_back({n.size() > 0 ? n[0] : 0, n.size() > 1 ? n[1] : 0});
  }
  return points;
}

TraceLottie lire_trace(const ValeurRequete& v) {
  TraceLottie t;
  t.v = lire_points(v.trouver("v"));
  t.i = lire_points(v.trouver("i"));
  t.o = lire_points(v.trouver("o"));
  const auto* c = v.trouver("c");
  t.ferme = c && c->est_booleen() && c->booleen();
  return t;
}

std::optional<FormeLottie> lire_chemin(const ValeurRequete& forme) {
  const auto* ks = forme.trouver("ks");
  if (!ks || !ks->est_objet()) return std::nullopt;
  const auto* k = ks->trouver("k");
  if (!k) return std::nullopt;
  Chemin chemin;
  if (est_entier(ks->trouver("a"), 1)) {
    if (!k->est_tableau()) return std::nullopt;
    for (const auto& e : k->elements()) {
      if (!e.est_objet()) continue;
      const auto t = nombre(e.trouver("t"));
      const auto* s = e.trouver("s");
      if (!t || !s) continue;
      const ValeurRequete* valeur = s;
      if (s->est_tableau()) {
        if (s->elements().empty()) continue;
        valeur = &s->elements()[0];
      }
      chemin.trace.cles.push_back(
          {*t, lire_trace(*valeur), poignee(e.trouver("o")), poignee(e.trouver("i")), est_entier(e.trouver("h"), 1)});
    }
    if (chemin.trace.cles.empty()) return std::nullopt;
  } else {
    const ValeurRequete* valeur = k;
    if (k->est_tableau()) {
      if (k->elements().empty()) return std::nullopt;
      valeur = &k->elements()[0];
    }
    chemin.trace.statique = lire_trace(*valeur);
  }
  return FormeLottie{std::move(chemin)};
}

std::optional<FormeLottie> lire_groupe(const ValeurRequete& forme) {
  const auto* it = forme.trouver("it");
  if (!it || !it->est_tableau()) return std::nullopt;
  Groupe g;
  for (const auto& e : it->elements()) {
    const auto* ty = e.trouver("ty");
    if (ty && ty->est_texte() && ty->texte() == "tr") {
      if (!g.transformation) g.transformation = lire_transformation(&e);
      continue;
    }
    if (auto f = lire_forme(e)) g.elements.push_back(std::move(*f));
  }
  return FormeLottie{std::move(g)};
}

}  // namespace

std::vector<float> lire_nombres(const ValeurRequete* valeur) {
  std::vector<float> n;
  if (!valeur) return n;
  if (valeur->est_nombre()) {
    n.push_back(static_cast<float>(*valeur->comme_f64()));
  } else if (valeur->est_tableau()) {
    for (const auto& e : valeur->elements()) {
      if (e.est_nombre()) n.push_back(static_cast<float>(*e.comme_f64()));
    }
  }
  return n;
}

ProprieteAnimee lire_propriete(const ValeurRequete* valeur, std::vector<float> defauts) {
  ProprieteAnimee p;
  const auto* k = valeur && valeur->est_objet() ? valeur->trouver("k") : nullptr;
  if (!k) {
    p.statique = std::move(defauts);
    return p;
  }
  if (est_entier(valeur->trouver("a"), 1)) {
    if (k->est_tableau()) {
      for (const auto& e : k->elements()) {
        if (auto c = lire_cle(e)) p.cles.push_back(std::move(*c));
      }
    }
    if (p.cles.empty()) p.statique = std::move(defauts);
    return p;
  }
  p.statique = lire_nombres(k);
  return p;
}

TransformationLottie lire_transformation(const ValeurRequete* objet) {
  TransformationLottie t;
  if (!objet || !objet->est_objet()) return t;
  t.ancre = lire_propriete(objet->trouver("a"), {0, 0});
  t.position = lire_propriete(objet->trouver("p"), {0, 0});
  t.echelle = lire_propriete(objet->trouver("s"), {100, 100});
  t.rotation = lire_propriete(objet->trouver("r"), {0});
  t.opacite = lire_propriete(objet->trouver("o"), {100});
  return t;
}

RegleDeRemplissage lire_regle_de_remplissage(const ValeurRequete& forme) {
  return est_entier(forme.trouver("r"), 2) ? RegleDeRemplissage::PairImpair : RegleDeRemplissage::NonNul;
}

DegradeLottie lire_degrade(const ValeurRequete& forme) {
  DegradeLottie d;
  d.radial = est_entier(forme.trouver("t"), 2);
  d.debut = lire_propriete(forme.trouver("s"), {0, 0});
  d.fin = lire_propriete(forme.trouver("e"), {0, 0});
  const auto* g = forme.trouver("g");
  if (g && g->est_objet()) {
    const auto* p = g->trouver("p");
    if (p && p->est_non_signe()) d.nombre_d_arrets = p->non_signe();
    d.valeurs = lire_propriete(g->trouver("k"), {});
  }
  return d;
}

StyleDeTrait lire_style_de_trait(const ValeurRequete& forme) {
  StyleDeTrait s;
  s.largeur = lire_propriete(forme.trouver("w"), {1});
  if (est_entier(forme.trouver("lc"), 2)) s.bout = Bout::Rond;
  if (est_entier(forme.trouver("lc"), 3)) s.bout = Bout::Carre;
  if (est_entier(forme.trouver("lj"), 2)) s.jointure = Jointure::Ronde;
  if (est_entier(forme.trouver("lj"), 3)) s.jointure = Jointure::Biseau;
  if (auto ml = nombre(forme.trouver("ml"))) s.limite_d_onglet = *ml;
  const auto* d = forme.trouver("d");
  if (d && d->est_tableau()) {
    for (const auto& e : d->elements()) {
      const auto* n = e.trouver("n");
      if (n && n->est_texte() && n->texte() == "o") {
        s.decalage_des_tirets = lire_propriete(e.trouver("v"), {0});
      } else {
        s.tirets.push_back(lire_propriete(e.trouver("v"), {0}));
      }
    }
  }
  return s;
}

std::optional<FormeLottie> lire_forme(const ValeurRequete& forme) {
  const auto* ty = forme.trouver("ty");
  if (!ty || !ty->est_texte() || ty->texte().size() != 2) return std::nullopt;
  const std::string_view code = ty->texte();
  auto p = [&](std::string_view cle, std::vector<float> defauts) {
    return lire_propriete(forme.trouver(cle), std::move(defauts));
  };
  if (code == "gr") return lire_groupe(forme);
  if (code == "sh") return lire_chemin(forme);
  if (code == "el") return FormeLottie{Ellipse{p("p", {0, 0}), p("s", {0, 0})}};
  if (code == "rc") return FormeLottie{Rectangle{p("p", {0, 0}), p("s", {0, 0}), p("r", {0})}};
  if (code == "sr") {
    Etoile e;
    const auto* sy = forme.trouver("sy");
    if (sy && sy->est_non_signe()) e.type = static_cast<std::uint8_t>(sy->non_signe() & 0xFF);
    e.points = p("pt", {5});
    e.rayon_interieur = p("ir", {0});
    e.rayon_exterieur = p("or", {0});
    e.rotation = p("r", {0});
    e.position = p("p", {0, 0});
    return FormeLottie{std::move(e)};
  }
  if (code == "fl") return FormeLottie{Remplissage{p("c", {0, 0, 0, 1}), p("o", {100}), lire_regle_de_remplissage(forme)}};
  if (code == "gf" || code == "gs") {
    Degrade d;
    d.degrade = lire_degrade(forme);
    d.opacite = p("o", {100});
    d.trait = code == "gs";
    if (d.trait) d.style = lire_style_de_trait(forme);
    else d.regle = lire_regle_de_remplissage(forme);
    return FormeLottie{std::move(d)};
  }
  if (code == "st") return FormeLottie{Contour{p("c", {0, 0, 0, 1}), p("o", {100}), lire_style_de_trait(forme)}};
  if (code == "tm") return FormeLottie{Rognage{p("s", {0}), p("e", {100}), p("o", {0})}};
  return std::nullopt;
}

std::vector<CalqueLottie> lire_calques(const ValeurRequete& layers) {
  std::vector<CalqueLottie> calques;
  if (!layers.est_tableau()) return calques;
  for (const auto& l : layers.elements()) {
    if (!est_entier(l.trouver("ty"), 4)) continue;
    CalqueLottie c;
    if (auto ip = nombre(l.trouver("ip"))) c.entree = *ip;
    if (auto op = nombre(l.trouver("op"))) c.sortie = *op;
    if (auto st = nombre(l.trouver("st"))) c.debut = *st;
    c.transformation = lire_transformation(l.trouver("ks"));
    const auto* formes = l.trouver("shapes");
    if (formes && formes->est_tableau()) {
      for (const auto& f : formes->elements()) {
        if (auto forme = lire_forme(f)) c.formes.push_back(std::move(*forme));
      }
    }
    calques.push_back(std::move(c));
  }
  return calques;
}

}  // namespace orvath::apparence::lottie
