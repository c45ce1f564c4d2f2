#include "kit/ground.hpp"


#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "kit/siphash.hpp"

namespace orvath::kit {

namespace {

void ajouter_flottant(std::vector<std::uint8_t>& o, float f) {
  const auto bits = std::bit_cast<std::uint32_t>(f);
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

}  // namespace

PGroundPaint PGroundPaint::du_theme(const PTheme& theme) {
  PGroundPaint p;
  p.base[0] = theme.ground.base.r;
  p.base[1] = theme.ground.base.v;
  p.base[2] = theme.ground.base.b;
  p.veil = theme.veil;
  p.ground = theme.ground;
  return p;
}

std::uint64_t PGroundPaint::fingerprint() const {
  std::vector<std::uint8_t> o;
  o.reserve(ground.name.size() + 1 + 4 * (1 + 4 * ground.stops.size() + 4 + 4 + 4));
  o.insert(o.end(), ground.name.begin(), ground.name.end());
  o.push_back(0xFF);
  ajouter_flottant(o, ground.angle);
  for (const Couleur& s : ground.stops) {
    for (float f : {s.r, s.v, s.b, s.a}) ajouter_flottant(o, f);
  }
  for (float f : {ground.glow.r, ground.glow.v, ground.glow.b, ground.glow.a}) ajouter_flottant(o, f);
  for (float f : {ground.glow_center[0], ground.glow_center[1], ground.glow_radius, ground.glow_strength})
    ajouter_flottant(o, f);
  for (float f : {base[0], base[1], base[2], veil}) ajouter_flottant(o, f);
  return siphash13(o);
}

}  // namespace orvath::kit

namespace orvath::kit {

std::uint32_t cle_d_aspect(float largeur, float hauteur) {
  const float l = std::max(largeur, 1.0f), h = std::max(hauteur, 1.0f);
  const float k = std::round(20.0f * l / h);
  return static_cast<std::uint32_t>(std::clamp(k, 4.0f, 80.0f));
}

TailleDuSol taille_du_sol(std::uint32_t cle) {
  const float a = static_cast<float>(cle) / 20.0f;
  if (a >= 1.0f) return {640, static_cast<std::uint32_t>(std::max(1.0f, std::round(640.0f / a)))};
  return {static_cast<std::uint32_t>(std::max(1.0f, std::round(640.0f * a))), 640};
}

namespace {

// Three box passes over rows then columns, in place; edges repeat.
void flou_en_boites(std::vector<float>& image, std::uint32_t largeur, std::uint32_t hauteur, float sigma) {
  const int r = std::max(1, static_cast<int>(std::round((std::sqrt(4.0f * sigma * sigma + 1.0f) - 1.0f) / 2.0f)));
  const float diviseur = static_cast<float>(2 * r + 1);
  std::vector<float> ligne, sommes_de_ligne;
  // One line: `n` pixels of three channels, `pas` floats apart. The scratch
  // copy repeats the edge pixels r + 1 times on each side, so that reading
  // past an end reads the edge, as the box needs.
  auto passer = [&](float* debut, std::size_t n, std::size_t pas) {
    const std::size_t marge = static_cast<std::size_t>(r) + 1;
    ligne.resize((n + 2 * marge) * 3);
    for (std::size_t i = 0; i < n + 2 * marge; ++i) {
      const std::size_t source = std::min(n - 1, i < marge ? 0 : i - marge);
      for (int c = 0; c < 3; ++c) ligne[i * 3 + c] = debut[source * pas + c];
    }
    const float* a = &ligne[marge * 3];
    float somme[3] = {0, 0, 0};
    for (long k = -r; k <= r; ++k)
      for (int c = 0; c < 3; ++c) somme[c] += a[k * 3 + c];
    // The running sums first, then the divisions in a loop of their own.
    sommes_de_ligne.resize(n * 3);
    for (std::size_t x = 0; x < n; ++x) {
      const auto xi = static_cast<long>(x);
      for (int c = 0; c < 3; ++c) {
        sommes_de_ligne[x * 3 + c] = somme[c];
        somme[c] += a[(xi + r + 1) * 3 + c];
        somme[c] -= a[(xi - r) * 3 + c];
      }
    }
    const float* __restrict source = sommes_de_ligne.data();
    float* __restrict cible = debut;
    for (std::size_t i = 0; i < n * 3; ++i) cible[i] = source[i] / diviseur;
  };
  // The columns all at once, row by row (the same sums as one column at a
  // time, in the same order, without striding through memory).
  const std::size_t rangee = std::size_t{largeur} * 3;
  // Scratch kept by the thread between images: no fresh pages each time.
  thread_local std::vector<float> copie;
  std::vector<float> sommes(rangee);
  auto colonnes = [&] {
    copie.assign(image.begin(), image.end());
    const auto dernier = static_cast<long>(hauteur) - 1;
    auto a = [&](long y) { return &copie[static_cast<std::size_t>(std::clamp(y, 0L, dernier)) * rangee]; };
    std::fill(sommes.begin(), sommes.end(), 0.0f);
    for (long k = -r; k <= r; ++k) {
      const float* l = a(k);
      for (std::size_t i = 0; i < rangee; ++i) sommes[i] += l[i];
    }
    float* __restrict s = sommes.data();
    for (long y = 0; y <= dernier; ++y) {
      float* __restrict sortie = &image[static_cast<std::size_t>(y) * rangee];
      const float* __restrict entre = a(y + r + 1);
      const float* __restrict sort = a(y - r);
      for (std::size_t i = 0; i < rangee; ++i) {
        sortie[i] = s[i] / diviseur;
        s[i] += entre[i];
        s[i] -= sort[i];
      }
    }
  };
  for (int passe = 0; passe < 3; ++passe) {
    for (std::uint32_t y = 0; y < hauteur; ++y) passer(&image[std::size_t{y} * largeur * 3], largeur, 3);
    colonnes();
  }
}

}  // namespace

std::vector<std::uint8_t> rendre_le_sol(const PGroundPaint& paint, PFinish finish, TailleDuSol taille) {
  const std::uint32_t W = taille.largeur, H = taille.hauteur;
  const PGroundSpec& g = paint.ground;
  const float wf = static_cast<float>(W), hf = static_cast<float>(H);
  const std::size_t n = g.stops.size();
  const float theta = g.angle * 0.017453292f;
  // Sine and cosine rounded from double precision, so that every platform
  // gives the same bits.
  const float sn = static_cast<float>(std::sin(static_cast<double>(theta)));
  const float cs = static_cast<float>(std::cos(static_cast<double>(theta)));
  const float denominateur = std::fabs(sn) * wf + std::fabs(cs) * hf;
  const float cx = g.glow_center[0] * wf, cy = g.glow_center[1] * hf;
  const float rayon = std::max(g.glow_radius * std::max(wf, hf), 1.0f);
  thread_local std::vector<float> image;
  image.assign(std::size_t{W} * H * 3, 0.0f);
  // What depends on x alone and on y alone, computed once (the same
  // operations, in the same order, as for each pixel).
  std::vector<float> ax(W), dx2(W);
  for (std::uint32_t x = 0; x < W; ++x) {
    const float px = static_cast<float>(x) + 0.5f;
    ax[x] = (px - wf / 2.0f) * sn;
    const float dx = px - cx;
    dx2[x] = dx * dx;
  }
  const float gl[3] = {g.glow.r, g.glow.v, g.glow.b};
  for (std::uint32_t y = 0; y < H; ++y) {
    const float py = static_cast<float>(y) + 0.5f;
    const float b = (py - hf / 2.0f) * cs;
    const float dy = py - cy, dy2 = dy * dy;
    for (std::uint32_t x = 0; x < W; ++x) {
      float c[3];
      if (n == 0) {
        c[0] = c[1] = c[2] = 0;
      } else if (n == 1) {
        c[0] = g.stops[0].r, c[1] = g.stops[0].v, c[2] = g.stops[0].b;
      } else {
        float t = (ax[x] - b) / denominateur + 0.5f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float u = t * static_cast<float>(n - 1);
        const std::size_t i = std::min(static_cast<std::size_t>(u), n - 2);
        const float f = u - static_cast<float>(i);
        const Couleur& s0 = g.stops[i];
        const Couleur& s1 = g.stops[i + 1];
        c[0] = s0.r + (s1.r - s0.r) * f;
        c[1] = s0.v + (s1.v - s0.v) * f;
        c[2] = s0.b + (s1.b - s0.b) * f;
      }
      const float d = std::sqrt(dx2[x] + dy2);
      const float lueur = std::max(0.0f, 1.0f - d / rayon) * g.glow_strength;
      float* sortie = &image[(std::size_t{y} * W + x) * 3];
      for (int k = 0; k < 3; ++k) {
        float v = c[k] + (gl[k] - c[k]) * lueur;
        v = v + (paint.base[k] - v) * paint.veil;
        sortie[k] = v;
      }
    }
  }
  if (finish != PFinish::Plain) {
    const bool profond = finish == PFinish::Deep;
    flou_en_boites(image, W, H, profond ? 14.933334f : 4.8f);
    for (std::size_t p = 0; p < std::size_t{W} * H; ++p) {
      float* c = &image[p * 3];
      const float r = c[0], v = c[1], b = c[2];
      float s[3];
      if (profond) {
        s[0] = 1.3935f * r - 0.3575f * v - 0.036f * b;
        s[1] = -0.1065f * r + 1.1425f * v - 0.036f * b;
        s[2] = -0.1065f * r - 0.3575f * v + 1.464f * b;
      } else {
        s[0] = (1.7083f * r - 0.6435f * v - 0.0648f * b) * 1.06f;
        s[1] = (-0.1917f * r + 1.2565f * v - 0.0648f * b) * 1.06f;
        s[2] = (-0.1917f * r - 0.6435f * v + 1.8352f * b) * 1.06f;
      }
      for (int k = 0; k < 3; ++k) c[k] = std::clamp(s[k], 0.0f, 1.0f);
    }
  }
  std::vector<std::uint8_t> octets(std::size_t{W} * H * 4);
  for (std::size_t p = 0; p < std::size_t{W} * H; ++p) {
    const std::uint32_t s = static_cast<std::uint32_t>(p) * 0x9E3779B9u;
    std::uint32_t h = s ^ (s >> 15);
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    const float d = static_cast<float>(h & 0xFFu) / 255.0f - 0.5f;
    const float* c = &image[p * 3];
    // round(v × 255 + d), halves away from zero, clamped to [0, 255]; for
    // x ≥ 0, x − trunc(x) is exact, so this is std::round's value.
    auto q = [d](float v) -> std::uint8_t {
      const float x = v * 255.0f + d;
      if (!(x > 0.0f)) return 0;
      if (x >= 255.0f) return 255;
      const int i = static_cast<int>(x);
      return static_cast<std::uint8_t>(i + (x - static_cast<float>(i) >= 0.5f ? 1 : 0));
    };
    octets[p * 4 + 0] = q(c[2]);
    octets[p * 4 + 1] = q(c[1]);
    octets[p * 4 + 2] = q(c[0]);
    octets[p * 4 + 3] = 255;
  }
  return octets;
}

}  // namespace orvath::kit

#include <map>
#include <tuple>

#include "cadriciel/cadre/elements/animation.hpp"
#include "cadriciel/cadre/elements/canevas.hpp"
#include "kit/timing.hpp"

namespace orvath::kit {

namespace cadre = cadriciel::cadre;

namespace {

using CleDuSol = std::tuple<std::uint64_t, std::uint8_t, std::uint32_t>;

// The painting thread's images, dropped with the thread.
std::map<CleDuSol, std::shared_ptr<const cadre::ImageDeRendu>>& cache_du_sol() {
  thread_local std::map<CleDuSol, std::shared_ptr<const cadre::ImageDeRendu>> cache;
  return cache;
}

Coins bornes_aux_rayons(const Coins& r, const Bornes& b) {
  const float m = std::max(0.0f, std::min(b.largeur, b.hauteur) / 2);
  return {std::min(r.haut_gauche, m), std::min(r.haut_droite, m), std::min(r.bas_droite, m),
          std::min(r.bas_gauche, m)};
}

}  // namespace

std::size_t images_du_sol_en_cache() { return cache_du_sol().size(); }
void vider_le_cache_du_sol() { cache_du_sol().clear(); }

void PGroundPaint::paint(PFinish finish, const Bornes& bornes, const Coins& rayons, ContexteDeFenetre& cx) const {
  const float largeur = std::max(cx.largeur(), 1.0f), hauteur = std::max(cx.hauteur(), 1.0f);
  const std::uint32_t cle = cle_d_aspect(largeur, hauteur);
  const CleDuSol c{fingerprint(), static_cast<std::uint8_t>(finish), cle};
  auto& cache = cache_du_sol();
  std::shared_ptr<const cadre::ImageDeRendu> image;
  if (auto it = cache.find(c); it != cache.end()) {
    image = it->second;
  } else {
    const TailleDuSol t = taille_du_sol(cle);
    image = cadre::ImageDeRendu::creer(t.largeur, t.hauteur, cadre::FormatDImage::bgra8, rendre_le_sol(*this, finish, t));
    // Emptied whole when full: the images go, and with them their tiles.
    if (cache.size() >= 48) cache.clear();
    cache.emplace(c, image);
  }
  if (!image) return;
  const Bornes fenetre{0, 0, largeur, hauteur};
  if (bornes.intersection(fenetre).est_vide()) return;
  cadre::Image i;
  i.bornes = fenetre;
  i.masque = cx.masque();
  i.rayons = bornes_aux_rayons(rayons, bornes);
  i.image = std::move(image);
  i.decoupe = bornes;
  i.opacite = cx.opacite();
  if (i.opacite <= 0) return;
  cx.scene_en_cours().ajouter(std::move(i));
}

namespace {

std::unique_ptr<cadre::Canevas> toile_du_sol(PGroundPaint peinture, PFinish finition, Coins rayons) {
  auto toile = cadre::canevas(nullptr, [peinture = std::move(peinture), finition, rayons](
                                           const Bornes& b, std::any&, ContexteDeFenetre& cx) {
    peinture.paint(finition, b, rayons, cx);
  });
  toile->style([](cadre::Style& s) {
    s.positionnement = cadre::Positionnement::absolu;
    s.encarts.haut = cadre::Dimension::px(0);
    s.encarts.gauche = cadre::Dimension::px(0);
    s.largeur = cadre::Dimension::pourcent(100);
    s.hauteur = cadre::Dimension::pourcent(100);
  });
  return toile;
}

}  // namespace

std::unique_ptr<cadre::Div> ground_backdrop(Application& app) {
  auto d = cadre::div();
  d->style([](cadre::Style& s) { s.positionnement = cadre::Positionnement::relatif; });
  d->enfant(toile_du_sol(PGroundPaint::du_theme(PTheme::global(app)), PFinish::Plain, {}));
  return d;
}

PGround::PGround(Coins rayons) : div_(cadre::div()), rayons_(rayons) {}

cadre::IdNoeud PGround::demander_mise_en_page(ContexteDeFenetre& cx) {
  using namespace std::chrono_literals;
  Application* app = cx.application();
  if (!app) {
    std::fprintf(stderr, "PGround dessiné sans application\n");
    std::abort();
  }
  const PTheme& theme = PTheme::global(*app);
  PGroundPaint peinture = PGroundPaint::du_theme(theme);
  const std::uint64_t k = peinture.fingerprint();

  struct Paire {
    std::optional<PGroundPaint> courante, precedente;
  };
  auto paire = cx.etat<Paire>("p-ground");
  if (!paire->courante) paire->courante = peinture;
  if (paire->courante->fingerprint() != k) {
    paire->precedente = std::move(paire->courante);
    paire->courante = peinture;
  }

  rendu_ = std::move(div_);
  rendu_->style([&](cadre::Style& s) { s.rayons = rayons_; });

  struct Derniere {
    std::uint64_t cle = 0;
    bool changee = false;
    bool connue = false;
  };
  auto derniere = cx.etat<Derniere>("p-ground-in/p-last-value");
  if (!derniere->connue) *derniere = {k, false, true};
  cadre::ElementBoite nouvelle = toile_du_sol(peinture, PFinish::Plain, rayons_);
  bool animer = true;
  if (derniere->cle == k && !derniere->changee) animer = false;
  else if (derniere->cle != k) *derniere = {k, true, true};
  if (animer) {
    const bool reduit = theme.reduced_motion;
    PMotion m = PMotion::eased(450ms);
    m.fade = true;
    nouvelle = cadre::anime({"p-ground-in", k}, animation_timing(m, reduit, false), std::move(nouvelle),
                            [reduit](std::size_t, float t) {
                              cadre::EffetDAnimation e;
                              e.opacite = std::clamp(reduit ? t : 1.5f * t, 0.0f, 1.0f);
                              return e;
                            });
  }
  // Previous ground, new ground, then the ground's own children.
  rendu_->enfant_au_debut(std::move(nouvelle));
  if (paire->precedente) rendu_->enfant_au_debut(toile_du_sol(*paire->precedente, PFinish::Plain, rayons_));
  return rendu_->demander_mise_en_page(cx);
}

void PGround::pre_peindre(const Bornes& bornes, ContexteDeFenetre& cx) { rendu_->pre_peindre(bornes, cx); }

void PGround::peindre(const Bornes& bornes, ContexteDeFenetre& cx) { rendu_->peindre(bornes, cx); }

}  // namespace orvath::kit
