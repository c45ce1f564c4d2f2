#include "bureau/hote/trame_camera.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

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

namespace {

// Full size, in plain arithmetic over whole rows so that the compiler can
// use vector instructions: the chroma terms of a row are spread to the full
// width first (two neighbouring pixels share them), then every pixel is an
// independent sum, shift and clamp, and a mirrored row is reversed last.
void convertir_sans_amincir(const TrameCamera& trame, bool miroir, std::uint8_t* out) {
  const std::uint32_t l = trame.largeur;
  const std::uint32_t lc = trame.largeur_chroma();
  std::vector<std::int32_t> bleu(2 * std::size_t{lc}), vert(2 * std::size_t{lc}),
      rouge(2 * std::size_t{lc});
  std::vector<std::uint32_t> rangee(l);
  for (std::uint32_t y = 0; y < trame.hauteur; ++y) {
    const std::uint8_t* ligne_y = trame.y.data() + std::size_t{y} * l;
    if (y % 2 == 0) {
      const std::uint8_t* ligne_u = trame.u.data() + std::size_t{y / 2} * lc;
      const std::uint8_t* ligne_v = trame.v.data() + std::size_t{y / 2} * lc;
      for (std::uint32_t cx = 0; cx < lc; ++cx) {
        const std::int32_t u = std::int32_t{ligne_u[cx]} - 128;
        const std::int32_t v = std::int32_t{ligne_v[cx]} - 128;
        bleu[2 * cx] = bleu[2 * cx + 1] = 516 * u;
        vert[2 * cx] = vert[2 * cx + 1] = -100 * u - 208 * v;
        rouge[2 * cx] = rouge[2 * cx + 1] = 409 * v;
      }
    }
    for (std::uint32_t x = 0; x < l; ++x) {
      const std::int32_t yy = 298 * (std::int32_t{ligne_y[x]} - 16) + 128;
      const std::uint32_t b = static_cast<std::uint32_t>(std::clamp((yy + bleu[x]) >> 8, 0, 255));
      const std::uint32_t g = static_cast<std::uint32_t>(std::clamp((yy + vert[x]) >> 8, 0, 255));
      const std::uint32_t r = static_cast<std::uint32_t>(std::clamp((yy + rouge[x]) >> 8, 0, 255));
      rangee[x] = b | (g << 8) | (r << 16) | 0xFF000000u;
    }
    std::uint8_t* ligne = out + std::size_t{y} * l * 4;
    if (miroir) std::reverse(rangee.begin(), rangee.end());
    // Blue, green, red, alpha in memory order: the value's bytes from the
    // least significant.
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(ligne, rangee.data(), std::size_t{l} * 4);
    } else {
      for (std::uint32_t x = 0; x < l; ++x) {
        for (int k = 0; k < 4; ++k) ligne[4 * x + k] = static_cast<std::uint8_t>(rangee[x] >> (8 * k));
      }
    }
  }
}

}  // namespace

PixelsBgra convertir_trame(const TrameCamera& trame, std::uint32_t facteur, bool miroir) {
  PixelsBgra sortie;
  if (!trame.complete() || trame.largeur == 0 || trame.hauteur == 0) return sortie;
  facteur = std::max<std::uint32_t>(facteur, 1);
  const std::uint32_t l = (trame.largeur + facteur - 1) / facteur;
  const std::uint32_t h = (trame.hauteur + facteur - 1) / facteur;
  sortie.largeur = l;
  sortie.hauteur = h;
  sortie.octets.resize(std::size_t{l} * h * 4);
  if (facteur == 1) {
    convertir_sans_amincir(trame, miroir, sortie.octets.data());
    return sortie;
  }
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
