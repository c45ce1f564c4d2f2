#include "protocole/pq/polynome_mldsa.hpp"

#include "protocole/pq/effacement.hpp"
#include "protocole/pq/keccak_x4.hpp"
#include "protocole/pq/shake.hpp"
#include "protocole/pq/voie_calcul.hpp"

#if ORVATH_PQ_AVX2
#include <immintrin.h>
#endif

namespace orvath::protocole::pq::mldsa {

namespace {

constexpr std::int64_t puissance_mod(std::int64_t base, std::int64_t exposant) {
  std::int64_t r = 1;
  base %= q;
  while (exposant > 0) {
    if (exposant & 1) {
      r = r * base % q;
    }
    base = base * base % q;
    exposant >>= 1;
  }
  return r;
}

constexpr int inverser_bits_8(int i) {
  int r = 0;
  for (int b = 0; b < 8; ++b) {
    r |= ((i >> b) & 1) << (7 - b);
  }
  return r;
}

constexpr std::int64_t r_mod_q = (std::int64_t{1} << 32) % q;  // 2^32 mod q

// v * 2^32 mod q, centred.
constexpr std::int32_t montgomery_centre(std::int64_t v) {
  std::int64_t m = (v % q + q) % q * r_mod_q % q;
  if (m > q / 2) {
    m -= q;
  }
  return static_cast<std::int32_t>(m);
}

constexpr std::int64_t zeta = 1753;  // primitive 512-th root of unity mod q

constexpr std::array<std::int32_t, n> calculer_zetas() {
  std::array<std::int32_t, n> z{};
  for (int i = 0; i < n; ++i) {
    z[i] = montgomery_centre(puissance_mod(zeta, inverser_bits_8(i)));
  }
  return z;
}

constexpr auto zetas = calculer_zetas();

// 256^-1 * 2^64 mod q: the last step of the inverse transform, which also
// brings the factor 2^32 that the products removed.
constexpr std::int32_t facteur_inverse = montgomery_centre(puissance_mod(256, q - 2) * r_mod_q % q);

inline std::int32_t fqmul(std::int32_t a, std::int32_t b) noexcept {
  return reduire_montgomery(std::int64_t{a} * b);
}

// All ones when a is negative, zero otherwise.
inline std::int32_t masque_negatif(std::int32_t a) noexcept { return a >> 31; }

// LSB-first packing of n values of `bits` bits each.
template <typename Valeur>
void empaqueter(std::span<std::uint8_t> sortie, int bits, Valeur&& valeur) noexcept {
  std::uint64_t accumulateur = 0;
  int en_attente = 0;
  std::size_t o = 0;
  for (int i = 0; i < n; ++i) {
    accumulateur |= std::uint64_t{valeur(i)} << en_attente;
    en_attente += bits;
    while (en_attente >= 8) {
      sortie[o++] = static_cast<std::uint8_t>(accumulateur);
      accumulateur >>= 8;
      en_attente -= 8;
    }
  }
}

template <typename Ranger>
void depaqueter(std::span<const std::uint8_t> entree, int bits, Ranger&& ranger) noexcept {
  std::uint64_t accumulateur = 0;
  int disponibles = 0;
  std::size_t o = 0;
  const std::uint32_t masque = (1u << bits) - 1;
  for (int i = 0; i < n; ++i) {
    while (disponibles < bits) {
      accumulateur |= std::uint64_t{entree[o++]} << disponibles;
      disponibles += 8;
    }
    ranger(i, static_cast<std::uint32_t>(accumulateur) & masque);
    accumulateur >>= bits;
    disponibles -= bits;
  }
}

}  // namespace

namespace {

// The transforms run their wide layers (spans of 8 and more) as loops over
// contiguous coefficients with one zeta each, and their three narrow
// layers (spans 4, 2, 1, inside blocks of 8 coefficients) on eight blocks
// at a time, with the blocks side by side: every loop then has a fixed,
// contiguous inner dimension that the compiler vectorises. The zeta
// tables below are those of the narrow layers, laid out by block.

// Forward: span 4 uses zetas[32 + B] for block B; span 2 zetas[64 + 2B + s]
// for its half s; span 1 zetas[128 + 4B + s] for its quarter s.
constexpr auto zetas_4 = [] {
  std::array<std::int32_t, 32> t{};
  for (int b = 0; b < 32; ++b) t[b] = zetas[32 + b];
  return t;
}();
constexpr auto zetas_2 = [] {
  std::array<std::array<std::int32_t, 32>, 2> t{};
  for (int s = 0; s < 2; ++s)
    for (int b = 0; b < 32; ++b) t[s][b] = zetas[64 + 2 * b + s];
  return t;
}();
constexpr auto zetas_1 = [] {
  std::array<std::array<std::int32_t, 32>, 4> t{};
  for (int s = 0; s < 4; ++s)
    for (int b = 0; b < 32; ++b) t[s][b] = zetas[128 + 4 * b + s];
  return t;
}();
// Inverse: the same positions walked backwards, negated.
constexpr auto zetas_inverses_1 = [] {
  std::array<std::array<std::int32_t, 32>, 4> t{};
  for (int s = 0; s < 4; ++s)
    for (int b = 0; b < 32; ++b) t[s][b] = -zetas[255 - (4 * b + s)];
  return t;
}();
constexpr auto zetas_inverses_2 = [] {
  std::array<std::array<std::int32_t, 32>, 2> t{};
  for (int s = 0; s < 2; ++s)
    for (int b = 0; b < 32; ++b) t[s][b] = -zetas[127 - (2 * b + s)];
  return t;
}();
constexpr auto zetas_inverses_4 = [] {
  std::array<std::int32_t, 32> t{};
  for (int b = 0; b < 32; ++b) t[b] = -zetas[63 - b];
  return t;
}();

// Eight blocks of eight coefficients, block index last: t[k][b] is
// coefficient k of block b.
using Blocs = std::int32_t[8][8];

[[gnu::always_inline]] inline void charger_blocs(Blocs& t, const std::int32_t* w) noexcept {
  for (int b = 0; b < 8; ++b)
    for (int k = 0; k < 8; ++k) t[k][b] = w[8 * b + k];
}

[[gnu::always_inline]] inline void ranger_blocs(std::int32_t* w, const Blocs& t) noexcept {
  for (int b = 0; b < 8; ++b)
    for (int k = 0; k < 8; ++k) w[8 * b + k] = t[k][b];
}

// Cooley-Tukey butterflies between rows i and j of the blocks, zeta per block.
[[gnu::always_inline]] inline void papillons_ct(Blocs& t, int i, int j, const std::int32_t* z) noexcept {
  for (int b = 0; b < 8; ++b) {
    const std::int32_t u = fqmul(z[b], t[j][b]);
    t[j][b] = t[i][b] - u;
    t[i][b] = t[i][b] + u;
  }
}

// Gentleman-Sande butterflies between rows i and j, zeta per block.
[[gnu::always_inline]] inline void papillons_gs(Blocs& t, int i, int j, const std::int32_t* z) noexcept {
  for (int b = 0; b < 8; ++b) {
    const std::int32_t u = t[i][b];
    t[i][b] = u + t[j][b];
    t[j][b] = fqmul(z[b], u - t[j][b]);
  }
}

[[gnu::always_inline]] inline void ntt_corps(std::int32_t* w) noexcept {
  int m = 0;
  for (int longueur = 128; longueur >= 8; longueur >>= 1) {
    for (int debut = 0; debut < n; debut += 2 * longueur) {
      const std::int32_t z = zetas[++m];
      for (int j = debut; j < debut + longueur; ++j) {
        const std::int32_t t = fqmul(z, w[j + longueur]);
        w[j + longueur] = w[j] - t;
        w[j] = w[j] + t;
      }
    }
  }
  for (int groupe = 0; groupe < 4; ++groupe) {
    Blocs t;
    charger_blocs(t, w + 64 * groupe);
    const int b0 = 8 * groupe;
    for (int k = 0; k < 4; ++k) papillons_ct(t, k, k + 4, &zetas_4[b0]);
    for (int s = 0; s < 2; ++s)
      for (int k = 4 * s; k < 4 * s + 2; ++k) papillons_ct(t, k, k + 2, &zetas_2[s][b0]);
    for (int s = 0; s < 4; ++s) papillons_ct(t, 2 * s, 2 * s + 1, &zetas_1[s][b0]);
    ranger_blocs(w + 64 * groupe, t);
  }
  for (int i = 0; i < n; ++i) {
    w[i] = reduire32(w[i]);
  }
}

[[gnu::always_inline]] inline void ntt_inverse_corps(std::int32_t* w) noexcept {
  for (int groupe = 0; groupe < 4; ++groupe) {
    Blocs t;
    charger_blocs(t, w + 64 * groupe);
    const int b0 = 8 * groupe;
    for (int s = 0; s < 4; ++s) papillons_gs(t, 2 * s, 2 * s + 1, &zetas_inverses_1[s][b0]);
    for (int s = 0; s < 2; ++s)
      for (int k = 4 * s; k < 4 * s + 2; ++k) papillons_gs(t, k, k + 2, &zetas_inverses_2[s][b0]);
    for (int k = 0; k < 4; ++k) papillons_gs(t, k, k + 4, &zetas_inverses_4[b0]);
    ranger_blocs(w + 64 * groupe, t);
  }
  int m = 32;
  for (int longueur = 8; longueur < n; longueur <<= 1) {
    for (int debut = 0; debut < n; debut += 2 * longueur) {
      const std::int32_t z = -zetas[--m];
      for (int j = debut; j < debut + longueur; ++j) {
        const std::int32_t t = w[j];
        w[j] = t + w[j + longueur];
        w[j + longueur] = fqmul(z, t - w[j + longueur]);
      }
    }
  }
  for (int i = 0; i < n; ++i) {
    w[i] = fqmul(w[i], facteur_inverse);
  }
}

[[gnu::always_inline]] inline void produit_corps(std::int32_t* r, const std::int32_t* a,
                                                 const std::int32_t* b) noexcept {
  for (int i = 0; i < n; ++i) {
    r[i] = fqmul(a[i], b[i]);
  }
}

[[gnu::always_inline]] inline void produit_scalaire_corps(Polynome& r, const VecteurL& a,
                                                          const VecteurL& b) noexcept {
  for (int i = 0; i < n; ++i) {
    std::int64_t somme = 0;
    for (int j = 0; j < l; ++j) {
      somme += std::int64_t{a[j].c[i]} * b[j].c[i];
    }
    r.c[i] = reduire_montgomery(somme);
  }
}

void ntt_portable(Polynome& p) noexcept { ntt_corps(p.c.data()); }
void ntt_inverse_portable(Polynome& p) noexcept { ntt_inverse_corps(p.c.data()); }
void produit_portable(Polynome& r, const Polynome& a, const Polynome& b) noexcept {
  produit_corps(r.c.data(), a.c.data(), b.c.data());
}
void produit_scalaire_portable(Polynome& r, const VecteurL& a, const VecteurL& b) noexcept {
  produit_scalaire_corps(r, a, b);
}

#if ORVATH_PQ_AVX2
// The AVX2 path: the same transforms written with eight-lane vectors.
// Montgomery product of eight lanes: the 64-bit products of the even and
// odd lanes (vpmuldq), t = low half times q^-1, then the high halves of
// a*b - t*q, put back in their lanes.
[[gnu::always_inline]] ORVATH_CIBLE_AVX2 inline __m256i mont8(__m256i a, __m256i b) noexcept {
  const __m256i qinv = _mm256_set1_epi32(static_cast<std::int32_t>(q_inverse));
  const __m256i vq = _mm256_set1_epi32(q);
  const __m256i pe = _mm256_mul_epi32(a, b);
  const __m256i po = _mm256_mul_epi32(_mm256_srli_epi64(a, 32), _mm256_srli_epi64(b, 32));
  const __m256i te = _mm256_mul_epi32(_mm256_mul_epi32(pe, qinv), vq);
  const __m256i to = _mm256_mul_epi32(_mm256_mul_epi32(po, qinv), vq);
  const __m256i re = _mm256_sub_epi64(pe, te);
  const __m256i ro = _mm256_sub_epi64(po, to);
  return _mm256_blend_epi32(_mm256_srli_epi64(re, 32), ro, 0xAA);
}

// reduire32 on eight lanes: a - round(a / 2^23) q, with q = 2^23 - 2^13 + 1.
[[gnu::always_inline]] ORVATH_CIBLE_AVX2 inline __m256i reduire32_8(__m256i a) noexcept {
  const __m256i t = _mm256_srai_epi32(_mm256_add_epi32(a, _mm256_set1_epi32(1 << 22)), 23);
  const __m256i tq = _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(t, 23), _mm256_slli_epi32(t, 13)), t);
  return _mm256_sub_epi32(a, tq);
}

[[gnu::always_inline]] ORVATH_CIBLE_AVX2 inline __m256i charger8(const std::int32_t* p) noexcept {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
[[gnu::always_inline]] ORVATH_CIBLE_AVX2 inline void ranger8(std::int32_t* p, __m256i v) noexcept {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Rows i and j of the side-by-side blocks: Cooley-Tukey, then Gentleman-Sande.
[[gnu::always_inline]] ORVATH_CIBLE_AVX2 inline void papillons_ct8(Blocs& t, int i, int j,
                                                                   const std::int32_t* z) noexcept {
  const __m256i u = mont8(charger8(z), charger8(t[j]));
  const __m256i a = charger8(t[i]);
  ranger8(t[j], _mm256_sub_epi32(a, u));
  ranger8(t[i], _mm256_add_epi32(a, u));
}
[[gnu::always_inline]] ORVATH_CIBLE_AVX2 inline void papillons_gs8(Blocs& t, int i, int j,
                                                                   const std::int32_t* z) noexcept {
  const __m256i a = charger8(t[i]);
  const __m256i b = charger8(t[j]);
  ranger8(t[i], _mm256_add_epi32(a, b));
  ranger8(t[j], mont8(charger8(z), _mm256_sub_epi32(a, b)));
}

ORVATH_CIBLE_AVX2 void ntt_avx2(Polynome& p) noexcept {
  std::int32_t* w = p.c.data();
  int m = 0;
  for (int longueur = 128; longueur >= 8; longueur >>= 1) {
    for (int debut = 0; debut < n; debut += 2 * longueur) {
      const __m256i z = _mm256_set1_epi32(zetas[++m]);
      for (int j = debut; j < debut + longueur; j += 8) {
        const __m256i u = mont8(z, charger8(w + j + longueur));
        const __m256i a = charger8(w + j);
        ranger8(w + j + longueur, _mm256_sub_epi32(a, u));
        ranger8(w + j, _mm256_add_epi32(a, u));
      }
    }
  }
  for (int groupe = 0; groupe < 4; ++groupe) {
    Blocs t;
    charger_blocs(t, w + 64 * groupe);
    const int b0 = 8 * groupe;
    for (int k = 0; k < 4; ++k) papillons_ct8(t, k, k + 4, &zetas_4[b0]);
    for (int s = 0; s < 2; ++s)
      for (int k = 4 * s; k < 4 * s + 2; ++k) papillons_ct8(t, k, k + 2, &zetas_2[s][b0]);
    for (int s = 0; s < 4; ++s) papillons_ct8(t, 2 * s, 2 * s + 1, &zetas_1[s][b0]);
    for (int k = 0; k < 8; ++k) ranger8(t[k], reduire32_8(charger8(t[k])));
    ranger_blocs(w + 64 * groupe, t);
  }
}

ORVATH_CIBLE_AVX2 void ntt_inverse_avx2(Polynome& p) noexcept {
  std::int32_t* w = p.c.data();
  for (int groupe = 0; groupe < 4; ++groupe) {
    Blocs t;
    charger_blocs(t, w + 64 * groupe);
    const int b0 = 8 * groupe;
    for (int s = 0; s < 4; ++s) papillons_gs8(t, 2 * s, 2 * s + 1, &zetas_inverses_1[s][b0]);
    for (int s = 0; s < 2; ++s)
      for (int k = 4 * s; k < 4 * s + 2; ++k) papillons_gs8(t, k, k + 2, &zetas_inverses_2[s][b0]);
    for (int k = 0; k < 4; ++k) papillons_gs8(t, k, k + 4, &zetas_inverses_4[b0]);
    ranger_blocs(w + 64 * groupe, t);
  }
  int m = 32;
  for (int longueur = 8; longueur < n; longueur <<= 1) {
    for (int debut = 0; debut < n; debut += 2 * longueur) {
      const __m256i z = _mm256_set1_epi32(-zetas[--m]);
      for (int j = debut; j < debut + longueur; j += 8) {
        const __m256i a = charger8(w + j);
        const __m256i b = charger8(w + j + longueur);
        ranger8(w + j, _mm256_add_epi32(a, b));
        ranger8(w + j + longueur, mont8(z, _mm256_sub_epi32(a, b)));
      }
    }
  }
  const __m256i f = _mm256_set1_epi32(facteur_inverse);
  for (int i = 0; i < n; i += 8) {
    ranger8(w + i, mont8(f, charger8(w + i)));
  }
}

ORVATH_CIBLE_AVX2 void produit_avx2(Polynome& r, const Polynome& a, const Polynome& b) noexcept {
  for (int i = 0; i < n; i += 8) {
    ranger8(r.c.data() + i, mont8(charger8(a.c.data() + i), charger8(b.c.data() + i)));
  }
}

ORVATH_CIBLE_AVX2 void produit_scalaire_avx2(Polynome& r, const VecteurL& a, const VecteurL& b) noexcept {
  const __m256i qinv = _mm256_set1_epi32(static_cast<std::int32_t>(q_inverse));
  const __m256i vq = _mm256_set1_epi32(q);
  for (int i = 0; i < n; i += 8) {
    // 64-bit sums of the even and of the odd lanes, one reduction at the end.
    __m256i se = _mm256_setzero_si256();
    __m256i so = _mm256_setzero_si256();
    for (int j = 0; j < l; ++j) {
      const __m256i x = charger8(a[j].c.data() + i);
      const __m256i y = charger8(b[j].c.data() + i);
      se = _mm256_add_epi64(se, _mm256_mul_epi32(x, y));
      so = _mm256_add_epi64(so, _mm256_mul_epi32(_mm256_srli_epi64(x, 32), _mm256_srli_epi64(y, 32)));
    }
    const __m256i re = _mm256_sub_epi64(se, _mm256_mul_epi32(_mm256_mul_epi32(se, qinv), vq));
    const __m256i ro = _mm256_sub_epi64(so, _mm256_mul_epi32(_mm256_mul_epi32(so, qinv), vq));
    ranger8(r.c.data() + i, _mm256_blend_epi32(_mm256_srli_epi64(re, 32), ro, 0xAA));
  }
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

void produit_ntt(Polynome& r, const Polynome& a, const Polynome& b) noexcept {
#if ORVATH_PQ_AVX2
  if (avx2_actif()) return produit_avx2(r, a, b);
#endif
  produit_portable(r, a, b);
}

void produit_scalaire_ntt(Polynome& r, const VecteurL& a, const VecteurL& b) noexcept {
#if ORVATH_PQ_AVX2
  if (avx2_actif()) return produit_scalaire_avx2(r, a, b);
#endif
  produit_scalaire_portable(r, a, b);
}

void arrondir_puissance_2(Polynome& t1, Polynome& t0, const Polynome& t) noexcept {
  for (int i = 0; i < n; ++i) {
    const std::int32_t r1 = (t.c[i] + (1 << (d - 1)) - 1) >> d;
    t1.c[i] = r1;
    t0.c[i] = t.c[i] - (r1 << d);
  }
}

void bits_hauts(Polynome& r1, const Polynome& p) noexcept {
  for (int i = 0; i < n; ++i) {
    std::int32_t bas;
    decomposer(r1.c[i], bas, p.c[i]);
  }
}

int faire_indices(Polynome& h, const Polynome& w_moins_cs2_plus_ct0,
                  const Polynome& w_moins_cs2) noexcept {
  int uns = 0;
  for (int i = 0; i < n; ++i) {
    std::int32_t a1, a0, b1, b0;
    decomposer(a1, a0, w_moins_cs2_plus_ct0.c[i]);
    decomposer(b1, b0, w_moins_cs2.c[i]);
    const auto difference = static_cast<std::uint32_t>(a1 ^ b1);
    const auto indice = static_cast<std::int32_t>((difference | (0u - difference)) >> 31);
    h.c[i] = indice;
    uns += indice;
  }
  return uns;
}

void utiliser_indices(Polynome& w1, const Polynome& h, const Polynome& r) noexcept {
  for (int i = 0; i < n; ++i) {
    std::int32_t r1, r0;
    decomposer(r1, r0, r.c[i]);
    if (h.c[i] != 0) {
      r1 = (r0 > 0 ? r1 + 1 : r1 - 1) & 15;
    }
    w1.c[i] = r1;
  }
}

bool depasse_norme(const Polynome& p, std::int32_t borne) noexcept {
  std::int32_t depassement = 0;
  for (const std::int32_t c : p.c) {
    const std::int32_t signe = masque_negatif(c);
    const std::int32_t absolu = (c ^ signe) - signe;
    depassement |= borne - 1 - absolu;
  }
  return masque_negatif(depassement) != 0;
}

void empaqueter_t1(std::span<std::uint8_t, taille_t1> sortie, const Polynome& t1) noexcept {
  empaqueter(sortie, 10, [&](int i) { return static_cast<std::uint32_t>(t1.c[i]); });
}

void depaqueter_t1(Polynome& t1, std::span<const std::uint8_t, taille_t1> entree) noexcept {
  depaqueter(entree, 10, [&](int i, std::uint32_t v) { t1.c[i] = static_cast<std::int32_t>(v); });
}

void empaqueter_w1(std::span<std::uint8_t, taille_w1> sortie, const Polynome& w1) noexcept {
  for (int i = 0; i < n / 2; ++i) {
    sortie[i] = static_cast<std::uint8_t>(w1.c[2 * i] | (w1.c[2 * i + 1] << 4));
  }
}

void empaqueter_z(std::span<std::uint8_t, taille_z> sortie, const Polynome& z) noexcept {
  empaqueter(sortie, 20, [&](int i) { return static_cast<std::uint32_t>(gamma1 - z.c[i]); });
}

void depaqueter_z(Polynome& z, std::span<const std::uint8_t, taille_z> entree) noexcept {
  depaqueter(entree, 20,
             [&](int i, std::uint32_t v) { z.c[i] = gamma1 - static_cast<std::int32_t>(v); });
}

void empaqueter_indices(std::span<std::uint8_t, omega + k> sortie, const VecteurK& h) noexcept {
  std::fill(sortie.begin(), sortie.end(), std::uint8_t{0});
  int indice = 0;
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < n; ++j) {
      if (h[i].c[j] != 0) {
        sortie[indice++] = static_cast<std::uint8_t>(j);
      }
    }
    sortie[omega + i] = static_cast<std::uint8_t>(indice);
  }
}

bool depaqueter_indices(VecteurK& h, std::span<const std::uint8_t, omega + k> entree) noexcept {
  for (auto& p : h) {
    p.c.fill(0);
  }
  int indice = 0;
  for (int i = 0; i < k; ++i) {
    const int fin = entree[omega + i];
    if (fin < indice || fin > omega) {
      return false;
    }
    const int premier = indice;
    while (indice < fin) {
      // Positions strictly increasing within a polynomial: one encoding only.
      if (indice > premier && entree[indice - 1] >= entree[indice]) {
        return false;
      }
      h[i].c[entree[indice]] = 1;
      ++indice;
    }
  }
  // The unused position bytes must be zero.
  for (int i = indice; i < omega; ++i) {
    if (entree[i] != 0) {
      return false;
    }
  }
  return true;
}

namespace {

// RejNTTPoly's loop over a chunk of the XOF output (a multiple of 3 bytes).
void accepter_ntt(Polynome& p, int& rempli, std::span<const std::uint8_t> octets) noexcept {
  // Store every candidate and advance past the accepted ones: no branch to
  // mispredict.
  for (std::size_t o = 0; o + 3 <= octets.size() && rempli < n; o += 3) {
    const std::int32_t v = octets[o] | (octets[o + 1] << 8) | ((octets[o + 2] & 0x7F) << 16);
    p.c[rempli] = v;
    rempli += v < q;
  }
}

// RejBoundedPoly's loop for eta = 2 over a chunk of the XOF output. The
// number of rejections is the standard's; which half-bytes are rejected
// does not steer any branch: each candidate is stored, and the position
// advances by the comparison.
void accepter_borne(Polynome& p, int& rempli, std::span<const std::uint8_t> octets) noexcept {
  auto valeur = [](std::int32_t b) {
    // CoeffFromHalfByte: 2 - (b mod 5), the remainder without a division.
    return 2 - (b - 5 * ((205 * b) >> 10));
  };
  std::size_t o = 0;
  for (; o < octets.size() && rempli <= n - 2; ++o) {
    const std::int32_t b0 = octets[o] & 0x0F;
    const std::int32_t b1 = octets[o] >> 4;
    p.c[rempli] = valeur(b0);
    rempli += b0 < 15;
    p.c[rempli] = valeur(b1);
    rempli += b1 < 15;
  }
  // The last coefficient: at most one more fits.
  for (; o < octets.size() && rempli < n; ++o) {
    const std::int32_t b0 = octets[o] & 0x0F;
    const std::int32_t b1 = octets[o] >> 4;
    const std::int32_t premier = -static_cast<std::int32_t>(b0 < 15);  // all ones when b0 is taken
    p.c[rempli] = (valeur(b0) & premier) | (valeur(b1) & ~premier);
    rempli += (b0 < 15) | (b1 < 15);
  }
}

// Messages seed || two index bytes, for the streams of ExpandS and
// ExpandMask (little-endian index).
std::array<std::array<std::uint8_t, 66>, 4> messages_indexes(std::span<const std::uint8_t, 64> graine,
                                                              std::uint16_t premier) noexcept {
  std::array<std::array<std::uint8_t, 66>, 4> m;
  for (int t = 0; t < 4; ++t) {
    std::copy(graine.begin(), graine.end(), m[t].begin());
    const auto indice = static_cast<std::uint16_t>(premier + t);
    m[t][64] = static_cast<std::uint8_t>(indice);
    m[t][65] = static_cast<std::uint8_t>(indice >> 8);
  }
  return m;
}

}  // namespace

void generer_matrice(Matrice& a, std::span<const std::uint8_t, 32> rho) noexcept {
  // Four entries at a time, each from its own SHAKE128 stream; five blocks
  // cover the 768 bytes a polynomial takes unless many are rejected.
  static_assert(k * l % 4 == 0);
  constexpr std::size_t taux = Shake128::taux_octets;
  constexpr std::size_t blocs = 5;
  for (int premier = 0; premier < k * l; premier += 4) {
    std::array<std::array<std::uint8_t, 34>, 4> entrees;
    std::array<std::span<const std::uint8_t>, 4> vues;
    std::array<Polynome*, 4> cibles;
    for (int t = 0; t < 4; ++t) {
      const int r = (premier + t) / l;
      const int c = (premier + t) % l;
      std::copy(rho.begin(), rho.end(), entrees[t].begin());
      entrees[t][32] = static_cast<std::uint8_t>(c);
      entrees[t][33] = static_cast<std::uint8_t>(r);
      vues[t] = entrees[t];
      cibles[t] = &a[r][c];
    }
    Shake4x xof(taux);
    xof.absorber(vues);
    std::array<std::array<std::uint8_t, blocs * taux>, 4> tampons;
    for (std::size_t bloc = 0; bloc < blocs; ++bloc) {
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

void echantillonner_borne_x4(const std::array<Polynome*, 4>& p,
                             std::span<const std::uint8_t, 64> rho_prime, std::uint16_t premier,
                             int nombre) noexcept {
  Polynome inutile;
  std::array<Polynome*, 4> cibles;
  for (int t = 0; t < 4; ++t) {
    cibles[t] = t < nombre ? p[t] : &inutile;
  }
  auto entrees = messages_indexes(rho_prime, premier);
  Shake4x xof(Shake256::taux_octets);
  xof.absorber({entrees[0], entrees[1], entrees[2], entrees[3]});
  std::array<std::array<std::uint8_t, Shake256::taux_octets>, 4> tampons;
  std::array<int, 4> remplis{};
  while (remplis[0] < n || remplis[1] < n || remplis[2] < n || remplis[3] < n) {
    xof.extraire_bloc({tampons[0].data(), tampons[1].data(), tampons[2].data(), tampons[3].data()});
    for (int t = 0; t < 4; ++t) {
      accepter_borne(*cibles[t], remplis[t], tampons[t]);
    }
  }
  effacer(entrees.data(), sizeof entrees);
  effacer(tampons.data(), sizeof tampons);
  effacer(&inutile, sizeof inutile);
}

void echantillonner_masque_x4(const std::array<Polynome*, 4>& p,
                              std::span<const std::uint8_t, 64> rho_seconde, std::uint16_t premier,
                              int nombre) noexcept {
  constexpr std::size_t taux = Shake256::taux_octets;
  constexpr std::size_t blocs = (taille_z + taux - 1) / taux;
  auto entrees = messages_indexes(rho_seconde, premier);
  Shake4x xof(taux);
  xof.absorber({entrees[0], entrees[1], entrees[2], entrees[3]});
  std::array<std::array<std::uint8_t, blocs * taux>, 4> tampons;
  for (std::size_t bloc = 0; bloc < blocs; ++bloc) {
    xof.extraire_bloc({tampons[0].data() + bloc * taux, tampons[1].data() + bloc * taux,
                       tampons[2].data() + bloc * taux, tampons[3].data() + bloc * taux});
  }
  for (int t = 0; t < nombre; ++t) {
    depaqueter_z(*p[t], std::span(tampons[t]).first<taille_z>());
  }
  effacer(entrees.data(), sizeof entrees);
  effacer(tampons.data(), sizeof tampons);
}

void echantillonner_boule(Polynome& c, std::span<const std::uint8_t, taille_c_tilde> c_tilde) noexcept {
  Shake256 xof;
  xof.absorber(c_tilde);
  std::array<std::uint8_t, 8> octets_signes;
  xof.extraire(octets_signes);
  std::uint64_t signes = 0;
  for (int i = 0; i < 8; ++i) {
    signes |= std::uint64_t{octets_signes[i]} << (8 * i);
  }
  c.c.fill(0);
  std::array<std::uint8_t, Shake256::taux_octets> tampon;
  std::size_t position = tampon.size();
  for (int i = n - tau; i < n; ++i) {
    int j;
    do {
      if (position == tampon.size()) {
        xof.extraire(tampon);
        position = 0;
      }
      j = tampon[position++];
    } while (j > i);
    c.c[i] = c.c[j];
    c.c[j] = 1 - 2 * static_cast<std::int32_t>((signes >> (i + tau - n)) & 1);
  }
}

}  // namespace orvath::protocole::pq::mldsa
