#include "cadriciel/cadre/elements/animation.hpp"

#include <algorithm>
#include <cmath>

#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"

namespace orvath::cadriciel::cadre {

float lineaire(float t) { return t; }

float sortie_cubique(float t) {
  const float u = std::clamp(t, 0.0f, 1.0f);
  const float r = 1.0f - u;
  return 1.0f - r * r * r;
}

float entree_sortie_quadratique(float t) {
  if (t < 0.5f) return 2.0f * t * t;
  const float r = 2.0f - 2.0f * t;
  return 1.0f - r * r / 2.0f;
}

double Ressort::pulsation() const { return std::sqrt(static_cast<double>(raideur) / masse); }

double Ressort::taux_d_amortissement() const {
  return amortissement / (2.0 * std::sqrt(static_cast<double>(raideur) * masse));
}

Ressort::Etat Ressort::a_l_instant(double t, double depart, double vitesse, double cible) const {
  const double w = pulsation(), z = taux_d_amortissement();
  const double y0 = depart - cible, v0 = vitesse;
  if (std::fabs(z - 1.0) < 1e-6) {
    const double b = v0 + w * y0, e = std::exp(-w * t);
    return {cible + (y0 + b * t) * e, (b - w * (y0 + b * t)) * e};
  }
  if (z < 1.0) {
    const double a = z * w, wd = w * std::sqrt(1.0 - z * z);
    const double A = y0, B = (v0 + a * y0) / wd, e = std::exp(-a * t);
    const double c = std::cos(wd * t), s = std::sin(wd * t);
    return {cible + e * (A * c + B * s), e * ((-a * A + wd * B) * c + (-a * B - wd * A) * s)};
  }
  const double r = std::sqrt(z * z - 1.0);
  const double r1 = -w * (z - r), r2 = -w * (z + r);
  const double c2 = (v0 - r1 * y0) / (r2 - r1), c1 = y0 - c2;
  const double e1 = std::exp(r1 * t), e2 = std::exp(r2 * t);
  return {cible + c1 * e1 + c2 * e2, r1 * c1 * e1 + r2 * c2 * e2};
}

std::chrono::nanoseconds Ressort::duree_de_stabilisation() const {
  const double w = pulsation(), z = taux_d_amortissement();
  if (!(w > 0) || !std::isfinite(w)) return std::chrono::nanoseconds{0};
  // Displacement and speed envelopes, from rest at 0 toward 1.
  auto stable = [&](double t) {
    double d, v;
    if (z < 1.0 && std::fabs(z - 1.0) >= 1e-6) {
      const double e = std::exp(-z * w * t) / std::sqrt(1.0 - z * z);
      d = e;
      v = w * e;
    } else {
      const Etat s = a_l_instant(t);
      d = std::fabs(s.position - 1.0);
      v = std::fabs(s.vitesse);
    }
    return d <= 0.002 && v <= 0.002 * w;
  };
  double haut = 1.0 / w;
  for (int i = 0; i < 200 && !stable(haut); ++i) haut *= 2;
  double bas = haut / 2;
  for (int i = 0; i < 32; ++i) {
    const double milieu = (bas + haut) / 2;
    if (stable(milieu)) haut = milieu;
    else bas = milieu;
  }
  return std::chrono::nanoseconds{static_cast<std::int64_t>(std::llround(haut * 1e9))};
}

Avancement avancement(const std::vector<EtapeDAnimation>& etapes, std::chrono::nanoseconds ecoule) {
  if (etapes.empty()) return {};
  auto reste = ecoule;
  for (std::size_t i = 0; i < etapes.size(); ++i) {
    const auto& e = etapes[i];
    if (e.duree.count() <= 0) continue;
    if (reste < e.duree) {
      const float t = reste.count() <= 0 ? 0.0f : static_cast<float>(static_cast<double>(reste.count()) / e.duree.count());
      return {i, e.courbe ? e.courbe(t) : t, false};
    }
    reste -= e.duree;
  }
  const auto& derniere = etapes.back();
  return {etapes.size() - 1, derniere.courbe ? derniere.courbe(1.0f) : 1.0f, true};
}

namespace {

class Animation final : public Element {
 public:
  Animation(CleDAnimation cle, std::vector<EtapeDAnimation> etapes, ElementBoite enfant, Animateur animateur)
      : cle_(std::move(cle)), etapes_(std::move(etapes)), enfant_(std::move(enfant)), animateur_(std::move(animateur)) {}

  IdNoeud demander_mise_en_page(ContexteDeFenetre& cx) override { return enfant_->demander_mise_en_page(cx); }

  void pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) override {
    // The start: the first frame that met this key.
    struct Depart {
      std::optional<plateforme::Instant> instant;
    };
    auto depart = cx.etat<Depart>("p-animation/" + cle_.texte());
    if (!depart->instant) depart->instant = cx.instant();
    const auto a = avancement(etapes_, cx.instant() - *depart->instant);
    effet_ = animateur_ ? animateur_(a.etape, a.valeur) : EffetDAnimation{};
    fini_ = a.fini;
    enfant_->pre_peindre(bornes.decalee(effet_.decalage_x, effet_.decalage_y), cx);
  }

  void peindre(const Bornes& bornes, ContexteDeFenetre& cx) override {
    cx.pousser_opacite(effet_.opacite);
    enfant_->peindre(bornes.decalee(effet_.decalage_x, effet_.decalage_y), cx);
    cx.retirer_opacite();
    if (!fini_) cx.demander_image();
  }

 private:
  CleDAnimation cle_;
  std::vector<EtapeDAnimation> etapes_;
  ElementBoite enfant_;
  Animateur animateur_;
  EffetDAnimation effet_;
  bool fini_ = true;
};

}  // namespace

ElementBoite anime(CleDAnimation cle, std::vector<EtapeDAnimation> etapes, ElementBoite enfant, Animateur animateur) {
  if (!enfant) return nullptr;
  return std::make_unique<Animation>(std::move(cle), std::move(etapes), std::move(enfant), std::move(animateur));
}

float suivre_avec_ressort(ContexteDeFenetre& cx, const std::string& id, float cible, Ressort ressort, float seuil,
                          bool immediat) {
  // The current motion: from (depart, vitesse) at `debut` toward `cible`.
  struct Mouvement {
    bool connu = false;
    double depart = 0, vitesse = 0, cible = 0;
    plateforme::Instant debut{};
    bool au_repos = true;
  };
  auto m = cx.etat<Mouvement>(id);
  const plateforme::Instant maintenant = cx.instant();
  auto ou = [&]() -> Ressort::Etat {
    if (m->au_repos) return {m->cible, 0};
    const double t = std::chrono::duration<double>(maintenant - m->debut).count();
    return ressort.a_l_instant(t, m->depart, m->vitesse, m->cible);
  };
  if (!m->connu || immediat) {
    *m = Mouvement{true, cible, 0, cible, maintenant, true};
    return cible;
  }
  if (static_cast<double>(cible) != m->cible) {
    const Ressort::Etat ici = ou();
    *m = Mouvement{true, ici.position, ici.vitesse, cible, maintenant, false};
  }
  const Ressort::Etat e = ou();
  if (!m->au_repos && std::fabs(e.position - m->cible) < seuil && std::fabs(e.vitesse) < seuil) {
    m->au_repos = true;
    return static_cast<float>(m->cible);
  }
  if (!m->au_repos) cx.demander_image();
  return static_cast<float>(e.position);
}

}  // namespace orvath::cadriciel::cadre
