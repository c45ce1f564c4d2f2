#include "protocole/pq/polynome_mlkem.hpp"

#include <cassert>

#include "protocole/pq/effacement.hpp"
#include "protocole/pq/keccak_x4.hpp"
#include "protocole/pq/shake.hpp"
#include "protocole/pq/voie_calcul.hpp"

#if ORVATH_PQ_AVX2
#include <immintrin.h>
#endif

namespace orvath::protocole::pq::mlkem {

namespace {

constexpr std::int32_t puissance_mod(std::int32_t base, int exposant) {
  std::int64_t r = 1;
  std::int64_t b = base % q;
  while (exposant > 0) {
    if (exposant & 1) {
      r = r * b % q;
    }
    b = b * b % q;
    exposant >>= 1;
  }
  return static_cast<std::int32_t>(r);
}

constexpr int inverser_bits_7(int i) {
  int r = 0;
  for (int b = 0; b < 7; ++b) {
    r |= ((i >> b) & 1) << (6 - b);
  }
  return r;
}

constexpr std::int32_t r_mod_q = (1 << 16) % q;  // 2^16 mod q

// A value times 2^16 mod q, centred in (-q/2, q/2].
constexpr std::int16_t montgomery_centre(std::int32_t v) {
  std::int32_t m = static_cast<std::int32_t>(std::int64_t{v} * r_mod_q % q);
  if (m > q / 2) {
    m -= q;
  }
  return static_cast<std::int16_t>(m);
}

constexpr int zeta = 17;  // primitive 256-th root of unity mod q

// zetas[i] = zeta^BitRev7(i), Montgomery form.
constexpr std::array<std::int16_t, 128> calculer_zetas() {
  std::array<std::int16_t, 128> z{};
  for (int i = 0; i < 128; ++i) {
    z[i] = montgomery_centre(puissance_mod(zeta, inverser_bits_7(i)));
  }
  return z;
}

// gammas[i] = zeta^(2 BitRev7(i) + 1), Montgomery form: the modulus
// X^2 - gamma of the i-th degree-one factor in MultiplyNTTs.
constexpr std::array<std::int16_t, 128> calculer_gammas() {
  std::array<std::int16_t, 128> g{};
  for (int i = 0; i < 128; ++i) {
    g[i] = montgomery_centre(puissance_mod(zeta, 2 * inverser_bits_7(i) + 1));
  }
  return g;
}

constexpr auto zetas = calculer_zetas();
constexpr auto gammas = calculer_gammas();

// The inverse NTT ends multiplying by 128^-1; done as a Montgomery product
// with 128^-1 * 2^32, it also brings the factor 2^16 its callers expect.
constexpr std::int16_t facteur_inverse =
    montgomery_centre(static_cast<std::int32_t>(std::int64_t{puissance_mod(128, q - 2)} * r_mod_q % q));
// 2^32 mod q, for vers_montgomery.
constexpr std::int16_t r_carre = montgomery_centre(r_mod_q);

inline std::int16_t fqmul(std::int16_t a, std::int16_t b) noexcept {
  return reduire_montgomery(std::int32_t{a} * b);
}

}  // namespace

namespace {

// The transforms run their wide layers (spans of 8 and more) as loops over
// contiguous coefficients with one zeta each, and their two narrow layers
// (spans 4 and 2, inside blocks of 8 coefficients) on sixteen blocks at a
// time, the blocks side by side, so that every loop has a fixed contiguous
// inner dimension that the compiler vectorises. Tables of the narrow
// layers' zetas, laid out by block B (and half s):
// forward span 4: zetas[32 + B]; span 2: zetas[64 + 2B + s];
// inverse span 2: zetas[127 - (2B + s)]; span 4: zetas[63 - B].
constexpr auto zetas_4 = [] {
  std::array<std::int16_t, 32> t{};
  for (int b = 0; b < 32; ++b) t[b] = zetas[32 + b];
  return t;
}();
constexpr auto zetas_2 = [] {
  std::array<std::array<std::int16_t, 32>, 2> t{};
  for (int s = 0; s < 2; ++s)
    for (int b = 0; b < 32; ++b) t[s][b] = zetas[64 + 2 * b + s];
  return t;
}();
constexpr auto zetas_inverses_2 = [] {
  std::array<std::array<std::int16_t, 32>, 2> t{};
  for (int s = 0; s < 2; ++s)
    for (int b = 0; b < 32; ++b) t[s][b] = zetas[127 - (2 * b + s)];
  return t;
}();
constexpr auto zetas_inverses_4 = [] {
  std::array<std::int16_t, 32> t{};
  for (int b = 0; b < 32; ++b) t[b] = zetas[63 - b];
  return t;
}();

// Sixteen blocks of eight coefficients, block index last.
using Blocs = std::int16_t[8][16];

[[gnu::always_inline]] inline void charger_blocs(Blocs& t, const std::int16_t* f) noexcept {
  for (int b = 0; b < 16; ++b)
    for (int k = 0; k < 8; ++k) t[k][b] = f[8 * b + k];
}

[[gnu::always_inline]] inline void ranger_blocs(std::int16_t* f, const Blocs& t) noexcept {
  for (int b = 0; b < 16; ++b)
    for (int k = 0; k < 8; ++k) f[8 * b + k] = t[k][b];
}

[[gnu::always_inline]] inline void ntt_corps(std::int16_t* f) noexcept {
  int i = 1;
  for (int longueur = 128; longueur >= 8; longueur >>= 1) {
    for (int debut = 0; debut < n; debut += 2 * longueur) {
      const std::int16_t z = zetas[i++];
      for (int j = debut; j < debut + longueur; ++j) {
        const std::int16_t t = fqmul(z, f[j + longueur]);
        f[j + longueur] = static_cast<std::int16_t>(f[j] - t);
        f[j] = static_cast<std::int16_t>(f[j] + t);
      }
    }
  }
  for (int groupe = 0; groupe < 2; ++groupe) {
    Blocs t;
    charger_blocs(t, f + 128 * groupe);
    const int b0 = 16 * groupe;
    auto papillons = [&](int x, int y, const std::int16_t* z) {
      for (int b = 0; b < 16; ++b) {
        const std::int16_t u = fqmul(z[b], t[y][b]);
        t[y][b] = static_cast<std::int16_t>(t[x][b] - u);
        t[x][b] = static_cast<std::int16_t>(t[x][b] + u);
      }
    };
    for (int k = 0; k < 4; ++k) papillons(k, k + 4, &zetas_4[b0]);
    for (int s = 0; s < 2; ++s)
      for (int k = 4 * s; k < 4 * s + 2; ++k) papillons(k, k + 2, &zetas_2[s][b0]);
    ranger_blocs(f + 128 * groupe, t);
  }
  for (int j = 0; j < n; ++j) {
    f[j] = reduire_barrett(f[j]);
  }
}

[[gnu::always_inline]] inline void ntt_inverse_corps(std::int16_t* f) noexcept {
  for (int groupe = 0; groupe < 2; ++groupe) {
    Blocs t;
    charger_blocs(t, f + 128 * groupe);
    const int b0 = 16 * groupe;
    auto papillons = [&](int x, int y, const std::int16_t* z) {
      for (int b = 0; b < 16; ++b) {
        const std::int16_t u = t[x][b];
        t[x][b] = reduire_barrett(static_cast<std::int16_t>(u + t[y][b]));
        t[y][b] = fqmul(z[b], static_cast<std::int16_t>(t[y][b] - u));
      }
    };
    for (int s = 0; s < 2; ++s)
      for (int k = 4 * s; k < 4 * s + 2; ++k) papillons(k, k + 2, &zetas_inverses_2[s][b0]);
    for (int k = 0; k < 4; ++k) papillons(k, k + 4, &zetas_inverses_4[b0]);
    ranger_blocs(f + 128 * groupe, t);
  }
  int i = 31;
  for (int longueur = 8; longueur <= 128; longueur <<= 1) {
    for (int debut = 0; debut < n; debut += 2 * longueur) {
      const std::int16_t z = zetas[i--];
      for (int j = debut; j < debut + longueur; ++j) {
        const std::int16_t t = f[j];
        f[j] = reduire_barrett(static_cast<std::int16_t>(t + f[j + longueur]));
        f[j + longueur] = fqmul(z, static_cast<std::int16_t>(f[j + longueur] - t));
      }
    }
  }
  for (int j = 0; j < n; ++j) {
    f[j] = fqmul(f[j], facteur_inverse);
  }
}

[[gnu::always_inline]] inline void produit_scalaire_corps(Polynome& r,
                                                          const std::array<const Polynome*, k>& a,
                                                          const Vecteur& b) noexcept {

  for (int i = 0; i < n / 2; ++i) {
    std::int32_t c0 = 0;
    std::int32_t c1 = 0;
    for (int j = 0; j < k; ++j) {
      const std::int32_t a0 = a[j]->c[2 * i];
      const std::int32_t a1 = a[j]->c[2 * i + 1];
      const std::int32_t b0 = b[j].c[2 * i];
      const std::int32_t b1 = b[j].c[2 * i + 1];
      // (a0 + a1 X)(b0 + b1 X) mod X^2 - gamma. The Montgomery form of
      // gamma cancels the 2^-16 of the inner reduction, so every term of
      // the sums carries the same factor before the last reduction.
      c0 += a0 * b0 + std::int32_t{reduire_montgomery(a1 * b1)} * gammas[i];
      c1 += a0 * b1 + a1 * b0;
    }
    r.c[2 * i] = reduire_montgomery(c0);
    r.c[2 * i + 1] = reduire_montgomery(c1);
  }
}


void ntt_portable(Polynome& p) noexcept { ntt_corps(p.c.data()); }
void ntt_inverse_portable(Polynome& p) noexcept { ntt_inverse_corps(p.c.data()); }
void produit_scalaire_portable(Polynome& r, const std::array<const Polynome*, k>& a,
                               const Vecteur& b) noexcept {
  produit_scalaire_corps(r, a, b);
}

#if ORVATH_PQ_AVX2
// The AVX2 path: sixteen 16-bit lanes a vector. Its narrow layers (spans
// 8, 4 and 2) work inside blocks of 16 coefficients, the sixteen blocks
// side by side; their zetas by block B (and index s): forward span 8:
// zetas[16 + B], span 4: zetas[32 + 2B + s], span 2: zetas[64 + 4B + s];
// inverse span 2: zetas[127 - (4B + s)], span 4: zetas[63 - (2B + s)],
// span 8: zetas[31 - B].
template <typename F>
constexpr std::array<std::array<std::int16_t, 16>, 4> table_16(F indice) {
  std::array<std::array<std::int16_t, 16>, 4> t{};
  for (int s = 0; s < 4; ++s)
    for (int b = 0; b < 16; ++b) t[s][b] = zetas[indice(b, s)];
  return t;
}
constexpr auto z16_8 = table_16([](int b, int) { return 16 + b; });
constexpr auto z16_4 = table_16([](int b, int s) { return 32 + 2 * b + (s & 1); });
constexpr auto z16_2 = table_16([](int b, int s) { return 64 + 4 * b + s; });
constexpr auto z16_inverse_2 = table_16([](int b, int s) { return 127 - (4 * b + s); });
constexpr auto z16_inverse_4 = table_16([](int b, int s) { return 63 - (2 * b + (s & 1)); });
constexpr auto z16_inverse_8 = table_16([](int b, int) { return 31 - b; });

using Blocs16 = std::int16_t[16][16];  // t[k][b]: coefficient k of block b

[[gnu::always_inline]] ORVATH_CIBLE_AVX2 inline __m256i charger16(const std::int16_t* p) noexcept {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
[[gnu::always_inline]] ORVATH_CIBLE_AVX2 inline void ranger16(std::int16_t* p, __m256i v) noexcept {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Montgomery product of sixteen lanes: with t = low(a b) q^-1 mod 2^16,
// (a b - t q) / 2^16 is high(a b) - high(t q), exactly.
[[gnu::always_inline]] ORVATH_CIBLE_AVX2 inline __m256i mont16(__m256i a, __m256i b) noexcept {
  const __m256i t = _mm256_mullo_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(q_inverse));
  return _mm256_sub_epi16(_mm256_mulhi_epi16(a, b), _mm256_mulhi_epi16(t, _mm256_set1_epi16(q)));
}

// reduire_barrett on sixteen lanes: floor((floor(v a / 2^16) + 2^9) / 2^10)
// equals the scalar floor((v a + 2^25) / 2^26).
[[gnu::always_inline]] ORVATH_CIBLE_AVX2 inline __m256i barrett16(__m256i a) noexcept {
  constexpr std::int16_t v = ((1 << 26) + q / 2) / q;
  const __m256i t = _mm256_srai_epi16(
      _mm256_add_epi16(_mm256_mulhi_epi16(a, _mm256_set1_epi16(v)), _mm256_set1_epi16(1 << 9)), 10);
  return _mm256_sub_epi16(a, _mm256_mullo_epi16(t, _mm256_set1_epi16(q)));
}

[[gnu::always_inline]] ORVATH_CIBLE_AVX2 inline void ct16(std::int16_t* x, std::int16_t* y, __m256i z) noexcept {
  const __m256i u = mont16(z, charger16(y));
  const __m256i a = charger16(x);
  ranger16(y, _mm256_sub_epi16(a, u));
  ranger16(x, _mm256_add_epi16(a, u));
}

[[gnu::always_inline]] ORVATH_CIBLE_AVX2 inline void gs16(std::int16_t* x, std::int16_t* y, __m256i z) noexcept {
  const __m256i a = charger16(x);
  const __m256i b = charger16(y);
  ranger16(x, barrett16(_mm256_add_epi16(a, b)));
  ranger16(y, mont16(z, _mm256_sub_epi16(b, a)));
}

[[gnu::always_inline]] inline void charger_blocs16(Blocs16& t, const std::int16_t* f) noexcept {
  for (int b = 0; b < 16; ++b)
    for (int k = 0; k < 16; ++k) t[k][b] = f[16 * b + k];
}

[[gnu::always_inline]] inline void ranger_blocs16(std::int16_t* f, const Blocs16& t) noexcept {
  for (int b = 0; b < 16; ++b)
    for (int k = 0; k < 16; ++k) f[16 * b + k] = t[k][b];
}

ORVATH_CIBLE_AVX2 void ntt_avx2(Polynome& p) noexcept {
  std::int16_t* f = p.c.data();
  int i = 1;
  for (int longueur = 128; longueur >= 16; longueur >>= 1) {
    for (int debut = 0; debut < n; debut += 2 * longueur) {
      const __m256i z = _mm256_set1_epi16(zetas[i++]);
      for (int j = debut; j < debut + longueur; j += 16) ct16(f + j, f + j + longueur, z);
    }
  }
  Blocs16 t;
  charger_blocs16(t, f);
  const __m256i z8 = charger16(z16_8[0].data());
  for (int k = 0; k < 8; ++k) ct16(t[k], t[k + 8], z8);
  for (int s = 0; s < 2; ++s) {
    const __m256i z = charger16(z16_4[s].data());
    for (int k = 8 * s; k < 8 * s + 4; ++k) ct16(t[k], t[k + 4], z);
  }
  for (int s = 0; s < 4; ++s) {
    const __m256i z = charger16(z16_2[s].data());
    for (int k = 4 * s; k < 4 * s + 2; ++k) ct16(t[k], t[k + 2], z);
  }
  for (int k = 0; k < 16; ++k) ranger16(t[k], barrett16(charger16(t[k])));
  ranger_blocs16(f, t);
}

ORVATH_CIBLE_AVX2 void ntt_inverse_avx2(Polynome& p) noexcept {
  std::int16_t* f = p.c.data();
  Blocs16 t;
  charger_blocs16(t, f);
  for (int s = 0; s < 4; ++s) {
    const __m256i z = charger16(z16_inverse_2[s].data());
    for (int k = 4 * s; k < 4 * s + 2; ++k) gs16(t[k], t[k + 2], z);
  }
  for (int s = 0; s < 2; ++s) {
    const __m256i z = charger16(z16_inverse_4[s].data());
    for (int k = 8 * s; k < 8 * s + 4; ++k) gs16(t[k], t[k + 4], z);
  }
  const __m256i z8 = charger16(z16_inverse_8[0].data());
  for (int k = 0; k < 8; ++k) gs16(t[k], t[k + 8], z8);
  ranger_blocs16(f, t);
  int i = 15;
  for (int longueur = 16; longueur <= 128; longueur <<= 1) {
    for (int debut = 0; debut < n; debut += 2 * longueur) {
      const __m256i z = _mm256_set1_epi16(zetas[i--]);
      for (int j = debut; j < debut + longueur; j += 16) gs16(f + j, f + j + longueur, z);
    }
  }
  const __m256i facteur = _mm256_set1_epi16(facteur_inverse);
  for (int j = 0; j < n; j += 16) ranger16(f + j, mont16(facteur, charger16(f + j)));
}

ORVATH_CIBLE_AVX2 void produit_scalaire_avx2(Polynome& r, const std::array<const Polynome*, k>& a,
                                             const Vecteur& b) noexcept {
  produit_scalaire_corps(r, a, b);
}
#endif

}  // namespace

void ntt(Polynome& p) noexcept {
#if ORVATH_PQ_AVX2
  if (avx2_actif()) return ntt_avx2(p);
#endif
  ntt_portable(p);
}

void ntt_inverse(Polynome& p) noexcept {
#if ORVATH_PQ_AVX2
  if (avx2_actif()) return ntt_inverse_avx2(p);
#endif
  ntt_inverse_portable(p);
}

void produit_scalaire_ntt(Polynome& r, const std::array<const Polynome*, k>& a,
                          const Vecteur& b) noexcept {
#if ORVATH_PQ_AVX2
  if (avx2_actif()) return produit_scalaire_avx2(r, a, b);
#endif
  produit_scalaire_portable(r, a, b);
}

void produit_scalaire_ntt(Polynome& r, const Vecteur& a, const Vecteur& b) noexcept {
  std::array<const Polynome*, k> lignes;
  for (int j = 0; j < k; ++j) {
    lignes[j] = &a[j];
  }
  produit_scalaire_ntt(r, lignes, b);
}

void vers_montgomery(Polynome& p) noexcept {
  for (auto& c : p.c) {
    c = fqmul(c, r_carre);
  }
}

void ajouter(Polynome& r, const Polynome& a) noexcept {
  for (int i = 0; i < n; ++i) {
    r.c[i] = reduire_barrett(static_cast<std::int16_t>(r.c[i] + a.c[i]));
  }
}

void soustraire(Polynome& r, const Polynome& a) noexcept {
  for (int i = 0; i < n; ++i) {
    r.c[i] = reduire_barrett(static_cast<std::int16_t>(r.c[i] - a.c[i]));
  }
}

std::uint32_t compresser(std::uint32_t x, int d) noexcept {
  // round(2^d x / q) = floor((2^(d+1) x + q) / 2q), the quotient taken by a
  // multiplication with ceil(2^40 / 2q); exact for every numerator below
  // 2^24 (checked over the whole range by the tests).
  constexpr std::uint64_t inverse = ((std::uint64_t{1} << 40) + 2 * q - 1) / (2 * q);
  const std::uint64_t numerateur = (std::uint64_t{x} << (d + 1)) + q;
  const auto quotient = static_cast<std::uint32_t>((numerateur * inverse) >> 40);
  return quotient & ((1u << d) - 1);
}

namespace {

// Compress_d and ByteEncode_d with d known at compile time, so that the
// packing of each group of eight coefficients (d bytes) unrolls. The
// accumulator never holds more than 7 + d pending bits.
template <int D>
void compresser_encoder_d(std::uint8_t* sortie, const Polynome& p) noexcept {
  for (int i = 0; i < n; i += 8) {
    std::uint32_t accumulateur = 0;
    int en_attente = 0;
    for (int j = 0; j < 8; ++j) {
      accumulateur |= compresser(static_cast<std::uint32_t>(p.c[i + j]), D) << en_attente;
      en_attente += D;
      while (en_attente >= 8) {
        *sortie++ = static_cast<std::uint8_t>(accumulateur);
        accumulateur >>= 8;
        en_attente -= 8;
      }
    }
  }
}

template <int D>
void decoder_decompresser_d(Polynome& p, const std::uint8_t* entree) noexcept {
  for (int i = 0; i < n; i += 8) {
    std::uint32_t accumulateur = 0;
    int disponibles = 0;
    for (int j = 0; j < 8; ++j) {
      while (disponibles < D) {
        accumulateur |= std::uint32_t{*entree++} << disponibles;
        disponibles += 8;
      }
      const std::uint32_t y = accumulateur & ((1u << D) - 1);
      accumulateur >>= D;
      disponibles -= D;
      // Decompress_d(y) = round(q y / 2^d).
      p.c[i + j] = static_cast<std::int16_t>((y * q + (1u << (D - 1))) >> D);
    }
  }
}

}  // namespace

void compresser_encoder(std::span<std::uint8_t> sortie, const Polynome& p, int d) noexcept {
  assert(sortie.size() == static_cast<std::size_t>(32 * d));
  switch (d) {
    case 1: return compresser_encoder_d<1>(sortie.data(), p);
    case 4: return compresser_encoder_d<4>(sortie.data(), p);
    case 5: return compresser_encoder_d<5>(sortie.data(), p);
    case 10: return compresser_encoder_d<10>(sortie.data(), p);
    case 11: return compresser_encoder_d<11>(sortie.data(), p);
    default: assert(false && "largeur de compression non prise en charge");
  }
}

void decoder_decompresser(Polynome& p, std::span<const std::uint8_t> entree, int d) noexcept {
  assert(entree.size() == static_cast<std::size_t>(32 * d));
  switch (d) {
    case 1: return decoder_decompresser_d<1>(p, entree.data());
    case 4: return decoder_decompresser_d<4>(p, entree.data());
    case 5: return decoder_decompresser_d<5>(p, entree.data());
    case 10: return decoder_decompresser_d<10>(p, entree.data());
    case 11: return decoder_decompresser_d<11>(p, entree.data());
    default: assert(false && "largeur de compression non prise en charge");
  }
}

void encoder_12(std::span<std::uint8_t, taille_poly_12> sortie, const Polynome& p) noexcept {
  for (int i = 0; i < n / 2; ++i) {
    const auto a = static_cast<std::uint16_t>(p.c[2 * i]);
    const auto b = static_cast<std::uint16_t>(p.c[2 * i + 1]);
    sortie[3 * i] = static_cast<std::uint8_t>(a);
    sortie[3 * i + 1] = static_cast<std::uint8_t>((a >> 8) | (b << 4));
    sortie[3 * i + 2] = static_cast<std::uint8_t>(b >> 4);
  }
}

bool decoder_12(Polynome& p, std::span<const std::uint8_t, taille_poly_12> entree) noexcept {
  std::uint32_t hors_borne = 0;
  for (int i = 0; i < n / 2; ++i) {
    const std::uint32_t o0 = entree[3 * i];
    const std::uint32_t o1 = entree[3 * i + 1];
    const std::uint32_t o2 = entree[3 * i + 2];
    const std::uint32_t a = o0 | ((o1 & 0x0F) << 8);
    const std::uint32_t b = (o1 >> 4) | (o2 << 4);
    // (q - 1 - v) goes negative, setting bit 31, exactly when v >= q.
    hors_borne |= (q - 1 - a) | (q - 1 - b);
    // v < 4096 < 2q: one conditional subtraction reduces mod q.
    const auto ra = static_cast<std::int16_t>(static_cast<std::int32_t>(a) - q);
    const auto rb = static_cast<std::int16_t>(static_cast<std::int32_t>(b) - q);
    p.c[2 * i] = vers_positif(ra);
    p.c[2 * i + 1] = vers_positif(rb);
  }
  return (hors_borne >> 31) == 0;
}

void depuis_message(Polynome& p, std::span<const std::uint8_t, 32> m) noexcept {
  for (int i = 0; i < n; ++i) {
    const std::uint32_t bit = (m[i / 8] >> (i % 8)) & 1;
    p.c[i] = static_cast<std::int16_t>((0u - bit) & ((q + 1) / 2));
  }
}

void vers_message(std::span<std::uint8_t, 32> m, const Polynome& p) noexcept {
  for (int i = 0; i < 32; ++i) {
    std::uint32_t octet = 0;
    for (int b = 0; b < 8; ++b) {
      const auto x = static_cast<std::uint32_t>(vers_positif(reduire_barrett(p.c[8 * i + b])));
      octet |= compresser(x, 1) << b;
    }
    m[i] = static_cast<std::uint8_t>(octet);
  }
}

namespace {

// SampleNTT's loop over a chunk of the XOF output (a multiple of 3 bytes):
// takes the 12-bit candidates below q until the polynomial is full.
void accepter_ntt(Polynome& p, int& rempli, std::span<const std::uint8_t> octets) noexcept {
  std::size_t o = 0;
  // While two more coefficients fit, store both candidates and advance
  // past the accepted ones: no branch to mispredict.
  for (; o + 3 <= octets.size() && rempli <= n - 2; o += 3) {
    const int d1 = octets[o] | ((octets[o + 1] & 0x0F) << 8);
    const int d2 = (octets[o + 1] >> 4) | (octets[o + 2] << 4);
    p.c[rempli] = static_cast<std::int16_t>(d1);
    rempli += d1 < q;
    p.c[rempli] = static_cast<std::int16_t>(d2);
    rempli += d2 < q;
  }
  for (; o + 3 <= octets.size() && rempli < n; o += 3) {
    const int d1 = octets[o] | ((octets[o + 1] & 0x0F) << 8);
    const int d2 = (octets[o + 1] >> 4) | (octets[o + 2] << 4);
    if (d1 < q) {
      p.c[rempli++] = static_cast<std::int16_t>(d1);
    }
    if (d2 < q && rempli < n) {
      p.c[rempli++] = static_cast<std::int16_t>(d2);
    }
  }
}

// SamplePolyCBD_2 of 128 bytes.
void cbd2(Polynome& p, const std::uint8_t* octets) noexcept {
  for (int i = 0; i < n / 8; ++i) {
    const std::uint32_t mot = std::uint32_t{octets[4 * i]} | (std::uint32_t{octets[4 * i + 1]} << 8) |
                              (std::uint32_t{octets[4 * i + 2]} << 16) |
                              (std::uint32_t{octets[4 * i + 3]} << 24);
    // Sum each pair of adjacent bits: 2-bit fields holding b[2t] + b[2t+1].
    const std::uint32_t sommes = (mot & 0x55555555u) + ((mot >> 1) & 0x55555555u);
    for (int c = 0; c < 8; ++c) {
      const auto a = static_cast<std::int16_t>((sommes >> (4 * c)) & 3);
      const auto b = static_cast<std::int16_t>((sommes >> (4 * c + 2)) & 3);
      p.c[8 * i + c] = static_cast<std::int16_t>(a - b);
    }
  }
}

}  // namespace

void generer_matrice(Matrice& a, std::span<const std::uint8_t, 32> rho) noexcept {
  // Four entries at a time, each from its own SHAKE128 stream.
  static_assert(k * k % 4 == 0);
  constexpr std::size_t taux = Shake128::taux_octets;
  for (int premier = 0; premier < k * k; premier += 4) {
    std::array<std::array<std::uint8_t, 34>, 4> entrees;
    std::array<std::span<const std::uint8_t>, 4> vues;
    std::array<Polynome*, 4> cibles;
    for (int t = 0; t < 4; ++t) {
      const int i = (premier + t) / k;
      const int j = (premier + t) % k;
      std::copy(rho.begin(), rho.end(), entrees[t].begin());
      entrees[t][32] = static_cast<std::uint8_t>(j);
      entrees[t][33] = static_cast<std::uint8_t>(i);
      vues[t] = entrees[t];
      cibles[t] = &a[i][j];
    }
    Shake4x xof(taux);
    xof.absorber(vues);
    std::array<std::array<std::uint8_t, 3 * taux>, 4> tampons;
    for (std::size_t bloc = 0; bloc < 3; ++bloc) {
      xof.extraire_bloc({tampons[0].data() + bloc * taux, tampons[1].data() + bloc * taux,
                         tampons[2].data() + bloc * taux, tampons[3].data() + bloc * taux});
    }
    std::array<int, 4> remplis{};
    for (int t = 0; t < 4; ++t) {
      accepter_ntt(*cibles[t], remplis[t], tampons[t]);
    }
    while (remplis[0] < n || remplis[1] < n || remplis[2] < n || remplis[3] < n) {
      xof.extraire_bloc({tampons[0].data(), tampons[1].data(), tampons[2].data(), tampons[3].data()});
      for (int t = 0; t < 4; ++t) {
        accepter_ntt(*cibles[t], remplis[t], std::span(tampons[t]).first(taux));
      }
    }
  }
}

void echantillonner_cbd2_x4(const std::array<Polynome*, 4>& p, std::span<const std::uint8_t, 32> s,
                            std::uint8_t premier) noexcept {
  std::array<std::array<std::uint8_t, 33>, 4> entrees;
  std::array<std::span<const std::uint8_t>, 4> vues;
  for (int t = 0; t < 4; ++t) {
    std::copy(s.begin(), s.end(), entrees[t].begin());
    entrees[t][32] = static_cast<std::uint8_t>(premier + t);
    vues[t] = entrees[t];
  }
  Shake4x prf(Shake256::taux_octets);
  prf.absorber(vues);
  std::array<std::array<std::uint8_t, Shake256::taux_octets>, 4> octets;
  prf.extraire_bloc({octets[0].data(), octets[1].data(), octets[2].data(), octets[3].data()});
  for (int t = 0; t < 4; ++t) {
    cbd2(*p[t], octets[t].data());
  }
  effacer(entrees.data(), sizeof entrees);
  effacer(octets.data(), sizeof octets);
}

void echantillonner_cbd2(Polynome& p, std::span<const std::uint8_t, 32> s,
                         std::uint8_t b) noexcept {
  std::array<std::uint8_t, 128> octets;
  Shake256 prf;
  prf.absorber(s);
  prf.absorber(std::span(&b, 1));
  prf.extraire(octets);
  cbd2(p, octets.data());
  effacer(octets.data(), octets.size());
}

}  // namespace orvath::protocole::pq::mlkem
