#include "bureau/hote/trame_camera.hpp"

#include <algorithm>
#include <array>

namespace orvath::bureau {

namespace {

// The terms of the conversion, one table per plane value, and a clamp
// table over every sum the terms can reach (shifted by 8 bits).
struct Tables {
  std::array<std::int32_t, 256> luma{};
  std::array<std::int32_t, 256> rouge_v{};
  std::array<std::int32_t, 256> vert_u{};
  std::array<std::int32_t, 256> vert_v{};
  std::array<std::int32_t, 256> bleu_u{};

  Tables() {
    for (int i = 0; i < 256; ++i) {
      luma[i] = 298 * (i - 16) + 128;
      rouge_v[i] = 409 * (i - 128);
      vert_u[i] = -100 * (i - 128);
      vert_v[i] = -208 * (i - 128);
      bleu_u[i] = 516 * (i - 128);
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

inline std::uint8_t borner(std::int32_t somme) noexcept {
  // Arithmetic shift: a negative sum gives a negative result, clamped to 0
  // like the quotient rounded toward zero would be.
  return static_cast<std::uint8_t>(std::clamp(somme >> 8, 0, 255));
}

}  // namespace

bool TrameCamera::complete() const noexcept {
  const std::size_t l = std::size_t{largeur} * hauteur;
  const std::size_t c = std::size_t{largeur_chroma()} * hauteur_chroma();
  return y.size() >= l && u.size() >= c && v.size() >= c;
}

PixelsBgra convertir_trame(const TrameCamera& trame, std::uint32_t facteur, bool miroir) {
  PixelsBgra sortie;
  if (!trame.complete() || trame.largeur == 0 || trame.hauteur == 0) return sortie;
  facteur = std::max<std::uint32_t>(facteur, 1);
  const std::uint32_t l = (trame.largeur + facteur - 1) / facteur;
  const std::uint32_t h = (trame.hauteur + facteur - 1) / facteur;
  sortie.largeur = l;
  sortie.hauteur = h;
  sortie.octets.resize(std::size_t{l} * h * 4);
  const Tables& t = tables();
  const std::uint32_t lc = trame.largeur_chroma();
  std::uint8_t* out = sortie.octets.data();
  for (std::uint32_t oy = 0; oy < h; ++oy) {
    const std::uint32_t sy = oy * facteur;
    const std::uint8_t* ligne_y = trame.y.data() + std::size_t{sy} * trame.largeur;
    const std::uint8_t* ligne_u = trame.u.data() + std::size_t{sy / 2} * lc;
    const std::uint8_t* ligne_v = trame.v.data() + std::size_t{sy / 2} * lc;
    for (std::uint32_t ox = 0; ox < l; ++ox) {
      const std::uint32_t sx = (miroir ? (l - 1 - ox) : ox) * facteur;
      const std::int32_t yy = t.luma[ligne_y[sx]];
      const std::uint8_t u = ligne_u[sx / 2];
      const std::uint8_t v = ligne_v[sx / 2];
      out[0] = borner(yy + t.bleu_u[u]);
      out[1] = borner(yy + t.vert_u[u] + t.vert_v[v]);
      out[2] = borner(yy + t.rouge_v[v]);
      out[3] = 255;
      out += 4;
    }
  }
  return sortie;
}

}  // namespace orvath::bureau
