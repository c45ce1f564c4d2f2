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
  std::vector<float> ligne;
  // One line: `n` pixels of three channels, `pas` floats apart.
  auto passer = [&](float* debut, std::size_t n, std::size_t pas) {
    ligne.resize(n * 3);
    for (std::size_t i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) ligne[i * 3 + c] = debut[i * pas + c];
    const auto dernier = static_cast<long>(n) - 1;
    auto a = [&](long i) { return &ligne[static_cast<std::size_t>(std::clamp(i, 0L, dernier)) * 3]; };
    float somme[3] = {0, 0, 0};
    for (long k = -r; k <= r; ++k)
      for (int c = 0; c < 3; ++c) somme[c] += a(k)[c];
    for (std::size_t x = 0; x < n; ++x) {
      const auto xi = static_cast<long>(x);
      for (int c = 0; c < 3; ++c) {
        debut[x * pas + c] = somme[c] / diviseur;
        somme[c] += a(xi + r + 1)[c];
        somme[c] -= a(xi - r)[c];
      }
    }
  };
  for (int passe = 0; passe < 3; ++passe) {
    for (std::uint32_t y = 0; y < hauteur; ++y) passer(&image[std::size_t{y} * largeur * 3], largeur, 3);
    for (std::uint32_t x = 0; x < largeur; ++x) passer(&image[std::size_t{x} * 3], hauteur, std::size_t{largeur} * 3);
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
  std::vector<float> image(std::size_t{W} * H * 3);
  for (std::uint32_t y = 0; y < H; ++y) {
    const float py = static_cast<float>(y) + 0.5f;
    for (std::uint32_t x = 0; x < W; ++x) {
      const float px = static_cast<float>(x) + 0.5f;
      float c[3];
      if (n == 0) {
        c[0] = c[1] = c[2] = 0;
      } else if (n == 1) {
        c[0] = g.stops[0].r, c[1] = g.stops[0].v, c[2] = g.stops[0].b;
      } else {
        const float a = (px - wf / 2.0f) * sn;
        const float b = (py - hf / 2.0f) * cs;
        float t = (a - b) / denominateur + 0.5f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float u = t * static_cast<float>(n - 1);
        const std::size_t i = std::min(static_cast<std::size_t>(std::floor(u)), n - 2);
        const float f = u - static_cast<float>(i);
        const Couleur& s0 = g.stops[i];
        const Couleur& s1 = g.stops[i + 1];
        c[0] = s0.r + (s1.r - s0.r) * f;
        c[1] = s0.v + (s1.v - s0.v) * f;
        c[2] = s0.b + (s1.b - s0.b) * f;
      }
      const float dx = px - cx, dy = py - cy;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float lueur = std::max(0.0f, 1.0f - d / rayon) * g.glow_strength;
      const float gl[3] = {g.glow.r, g.glow.v, g.glow.b};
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
    auto q = [d](float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v * 255.0f + d), 0.0f, 255.0f)); };
    octets[p * 4 + 0] = q(c[2]);
    octets[p * 4 + 1] = q(c[1]);
    octets[p * 4 + 2] = q(c[0]);
    octets[p * 4 + 3] = 255;
  }
  return octets;
}

}  // namespace orvath::kit
