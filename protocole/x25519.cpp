#include "protocole/x25519.hpp"

#include <array>
#include <cstring>
#include <memory>

namespace orvath::protocole {
namespace {

// Arithmetic modulo p = 2^255 - 19 on five 51-bit limbs (radix 2^51), with
// 128-bit products. Between operations a limb may exceed 51 bits a little:
// additions and subtractions do not carry, and every input of a product
// stays below 2^54 so that its five partial sums fit in 128 bits.
using u64 = std::uint64_t;
__extension__ typedef unsigned __int128 u128;

constexpr u64 masque51 = (u64{1} << 51) - 1;

struct Element {
  u64 v[5];
};

u64 lire64(const std::uint8_t* p) noexcept {
  u64 x;
  std::memcpy(&x, p, 8);
  return x;  // little-endian host (x86-64, AArch64)
}

void ecrire64(std::uint8_t* p, u64 x) noexcept { std::memcpy(p, &x, 8); }

// The u-coordinate as RFC 7748 reads it: little-endian, top bit ignored,
// non-canonical values (p and above) taken modulo p by the arithmetic.
Element depuis_octets(const std::uint8_t* s) noexcept {
  return {{lire64(s) & masque51, (lire64(s + 6) >> 3) & masque51,
           (lire64(s + 12) >> 6) & masque51, (lire64(s + 19) >> 1) & masque51,
           (lire64(s + 24) >> 12) & masque51}};
}

void propager(u64 (&h)[5]) noexcept {
  h[1] += h[0] >> 51;
  h[0] &= masque51;
  h[2] += h[1] >> 51;
  h[1] &= masque51;
  h[3] += h[2] >> 51;
  h[2] &= masque51;
  h[4] += h[3] >> 51;
  h[3] &= masque51;
  h[0] += 19 * (h[4] >> 51);
  h[4] &= masque51;
}

// The canonical 32 bytes (fully reduced below p).
void vers_octets(std::uint8_t* s, const Element& a) noexcept {
  u64 h[5] = {a.v[0], a.v[1], a.v[2], a.v[3], a.v[4]};
  propager(h);
  propager(h);
  // Now h < 2^255 + a little: subtract p once when h >= p, without a branch.
  u64 q = (h[0] + 19) >> 51;
  q = (h[1] + q) >> 51;
  q = (h[2] + q) >> 51;
  q = (h[3] + q) >> 51;
  q = (h[4] + q) >> 51;
  h[0] += 19 * q;
  h[1] += h[0] >> 51;
  h[0] &= masque51;
  h[2] += h[1] >> 51;
  h[1] &= masque51;
  h[3] += h[2] >> 51;
  h[2] &= masque51;
  h[4] += h[3] >> 51;
  h[3] &= masque51;
  h[4] &= masque51;
  ecrire64(s, h[0] | (h[1] << 51));
  ecrire64(s + 8, (h[1] >> 13) | (h[2] << 38));
  ecrire64(s + 16, (h[2] >> 26) | (h[3] << 25));
  ecrire64(s + 24, (h[3] >> 39) | (h[4] << 12));
}

inline Element ajouter(const Element& a, const Element& b) noexcept {
  return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3], a.v[4] + b.v[4]}};
}

// a - b + 4p: no limb goes negative while b's limbs stay below 2^53.
inline Element soustraire(const Element& a, const Element& b) noexcept {
  constexpr u64 p0 = 0x1FFFFFFFFFFFB4;  // 4 * (2^51 - 19)
  constexpr u64 pi = 0x1FFFFFFFFFFFFC;  // 4 * (2^51 - 1)
  return {{a.v[0] + p0 - b.v[0], a.v[1] + pi - b.v[1], a.v[2] + pi - b.v[2],
           a.v[3] + pi - b.v[3], a.v[4] + pi - b.v[4]}};
}

inline Element reduire(u128 r0, u128 r1, u128 r2, u128 r3, u128 r4) noexcept {
  r1 += static_cast<u64>(r0 >> 51);
  r2 += static_cast<u64>(r1 >> 51);
  r3 += static_cast<u64>(r2 >> 51);
  r4 += static_cast<u64>(r3 >> 51);
  u64 h0 = (static_cast<u64>(r0) & masque51) + 19 * static_cast<u64>(r4 >> 51);
  u64 h1 = static_cast<u64>(r1) & masque51;
  h1 += h0 >> 51;
  h0 &= masque51;
  return {{h0, h1, static_cast<u64>(r2) & masque51, static_cast<u64>(r3) & masque51,
           static_cast<u64>(r4) & masque51}};
}

inline Element multiplier(const Element& a, const Element& b) noexcept {
  const u64 b1 = 19 * b.v[1], b2 = 19 * b.v[2], b3 = 19 * b.v[3], b4 = 19 * b.v[4];
  const u64* x = a.v;
  const u64* y = b.v;
  const u128 r0 = static_cast<u128>(x[0]) * y[0] + static_cast<u128>(x[1]) * b4 +
                  static_cast<u128>(x[2]) * b3 + static_cast<u128>(x[3]) * b2 +
                  static_cast<u128>(x[4]) * b1;
  const u128 r1 = static_cast<u128>(x[0]) * y[1] + static_cast<u128>(x[1]) * y[0] +
                  static_cast<u128>(x[2]) * b4 + static_cast<u128>(x[3]) * b3 +
                  static_cast<u128>(x[4]) * b2;
  const u128 r2 = static_cast<u128>(x[0]) * y[2] + static_cast<u128>(x[1]) * y[1] +
                  static_cast<u128>(x[2]) * y[0] + static_cast<u128>(x[3]) * b4 +
                  static_cast<u128>(x[4]) * b3;
  const u128 r3 = static_cast<u128>(x[0]) * y[3] + static_cast<u128>(x[1]) * y[2] +
                  static_cast<u128>(x[2]) * y[1] + static_cast<u128>(x[3]) * y[0] +
                  static_cast<u128>(x[4]) * b4;
  const u128 r4 = static_cast<u128>(x[0]) * y[4] + static_cast<u128>(x[1]) * y[3] +
                  static_cast<u128>(x[2]) * y[2] + static_cast<u128>(x[3]) * y[1] +
                  static_cast<u128>(x[4]) * y[0];
  return reduire(r0, r1, r2, r3, r4);
}

inline Element carre(const Element& a) noexcept {
  const u64* x = a.v;
  const u64 d0 = 2 * x[0], d1 = 2 * x[1], d2 = 2 * x[2];
  const u64 x3_19 = 19 * x[3], x4_19 = 19 * x[4];
  const u128 r0 = static_cast<u128>(x[0]) * x[0] + static_cast<u128>(d1) * x4_19 +
                  static_cast<u128>(d2) * x3_19;
  const u128 r1 = static_cast<u128>(d0) * x[1] + static_cast<u128>(d2) * x4_19 +
                  static_cast<u128>(x[3]) * x3_19;
  const u128 r2 = static_cast<u128>(d0) * x[2] + static_cast<u128>(x[1]) * x[1] +
                  static_cast<u128>(2 * x[3]) * x4_19;
  const u128 r3 = static_cast<u128>(d0) * x[3] + static_cast<u128>(d1) * x[2] +
                  static_cast<u128>(x[4]) * x4_19;
  const u128 r4 = static_cast<u128>(d0) * x[4] + static_cast<u128>(d1) * x[3] +
                  static_cast<u128>(x[2]) * x[2];
  return reduire(r0, r1, r2, r3, r4);
}

inline Element carres(Element a, int n) noexcept {
  for (int i = 0; i < n; ++i) a = carre(a);
  return a;
}

// a * 121665 ((A - 2) / 4 for Curve25519).
inline Element multiplier_a24(const Element& a) noexcept {
  constexpr u64 a24 = 121665;
  return reduire(static_cast<u128>(a.v[0]) * a24, static_cast<u128>(a.v[1]) * a24,
                 static_cast<u128>(a.v[2]) * a24, static_cast<u128>(a.v[3]) * a24,
                 static_cast<u128>(a.v[4]) * a24);
}

// z^(p - 2) = 1/z (0 for z = 0), by a fixed chain of squarings and products.
Element inverser(const Element& z) noexcept {
  const Element z2 = carre(z);
  const Element z9 = multiplier(carres(z2, 2), z);
  const Element z11 = multiplier(z9, z2);
  const Element z_5_0 = multiplier(carre(z11), z9);               // 2^5 - 1
  const Element z_10_0 = multiplier(carres(z_5_0, 5), z_5_0);     // 2^10 - 1
  const Element z_20_0 = multiplier(carres(z_10_0, 10), z_10_0);  // 2^20 - 1
  const Element z_40_0 = multiplier(carres(z_20_0, 20), z_20_0);  // 2^40 - 1
  const Element z_50_0 = multiplier(carres(z_40_0, 10), z_10_0);  // 2^50 - 1
  const Element z_100_0 = multiplier(carres(z_50_0, 50), z_50_0);
  const Element z_200_0 = multiplier(carres(z_100_0, 100), z_100_0);
  const Element z_250_0 = multiplier(carres(z_200_0, 50), z_50_0);
  return multiplier(carres(z_250_0, 5), z11);  // 2^255 - 21
}

// z^((p - 5) / 8) = z^(2^252 - 3), for square roots.
Element puissance_p58(const Element& z) noexcept {
  const Element z2 = carre(z);
  const Element z9 = multiplier(carres(z2, 2), z);
  const Element z11 = multiplier(z9, z2);
  const Element z_5_0 = multiplier(carre(z11), z9);
  const Element z_10_0 = multiplier(carres(z_5_0, 5), z_5_0);
  const Element z_20_0 = multiplier(carres(z_10_0, 10), z_10_0);
  const Element z_40_0 = multiplier(carres(z_20_0, 20), z_20_0);
  const Element z_50_0 = multiplier(carres(z_40_0, 10), z_10_0);
  const Element z_100_0 = multiplier(carres(z_50_0, 50), z_50_0);
  const Element z_200_0 = multiplier(carres(z_100_0, 100), z_100_0);
  const Element z_250_0 = multiplier(carres(z_200_0, 50), z_50_0);
  return multiplier(carres(z_250_0, 2), z);  // 2^252 - 3
}

// Swaps a and b when `bit` is 1, with the same instructions and memory
// accesses either way.
inline void echanger(Element& a, Element& b, u64 bit) noexcept {
  u64 masque = 0 - bit;
  // Keeps the compiler from turning the mask back into a branch.
  asm("" : "+r"(masque));
  for (int i = 0; i < 5; ++i) {
    const u64 x = masque & (a.v[i] ^ b.v[i]);
    a.v[i] ^= x;
    b.v[i] ^= x;
  }
}

template <typename T>
void effacer_objet(T& objet) noexcept {
  effacer(std::span(reinterpret_cast<std::uint8_t*>(&objet), sizeof objet));
}

// X25519(k, u) by the Montgomery ladder of RFC 7748, section 5, in constant
// time: the same sequence of operations for every scalar and point.
void echelle(std::uint8_t* sortie, const std::uint8_t* scalaire, const std::uint8_t* u) noexcept {
  std::uint8_t k[32];
  std::memcpy(k, scalaire, 32);
  k[0] &= 248;
  k[31] &= 127;
  k[31] |= 64;
  const Element x1 = depuis_octets(u);
  Element x2{{1, 0, 0, 0, 0}};
  Element z2{{0, 0, 0, 0, 0}};
  Element x3 = x1;
  Element z3{{1, 0, 0, 0, 0}};
  u64 echange = 0;
  for (int t = 254; t >= 0; --t) {
    const u64 bit = (k[t >> 3] >> (t & 7)) & 1;
    echange ^= bit;
    echanger(x2, x3, echange);
    echanger(z2, z3, echange);
    echange = bit;
    const Element a = ajouter(x2, z2);
    const Element aa = carre(a);
    const Element b = soustraire(x2, z2);
    const Element bb = carre(b);
    const Element e = soustraire(aa, bb);
    const Element c = ajouter(x3, z3);
    const Element d = soustraire(x3, z3);
    const Element da = multiplier(d, a);
    const Element cb = multiplier(c, b);
    x3 = carre(ajouter(da, cb));
    z3 = multiplier(x1, carre(soustraire(da, cb)));
    x2 = multiplier(aa, bb);
    z2 = multiplier(e, ajouter(aa, multiplier_a24(e)));
  }
  echanger(x2, x3, echange);
  echanger(z2, z3, echange);
  Element resultat = multiplier(x2, inverser(z2));
  vers_octets(sortie, resultat);
  effacer(std::span(k));
  effacer_objet(x2);
  effacer_objet(z2);
  effacer_objet(x3);
  effacer_objet(z3);
  effacer_objet(resultat);
}

// --- X25519(k, 9) through the Edwards form of the curve -------------------
//
// The base point's multiples are fixed, so k·B is computed with a table of
// precomputed multiples on the birationally equivalent twisted Edwards curve
// -x^2 + y^2 = 1 + d x^2 y^2 (d = -121665/121666), four times fewer field
// operations than the ladder. The result maps back to u = (1 + y) / (1 - y).
// The table is public; the scalar only selects entries by masks, so the work
// and the memory accesses do not depend on it.

// A point in extended coordinates: x = X/Z, y = Y/Z, xy = T/Z.
struct PointEtendu {
  Element x, y, z, t;
};

// An affine point as the additions want it: y + x, y - x, 2d·x·y.
struct PointPrecalcule {
  Element ypx, ymx, xy2d;
};

constexpr Element zero_{{0, 0, 0, 0, 0}};
constexpr Element un_{{1, 0, 0, 0, 0}};

Element petit(u64 n) noexcept { return {{n, 0, 0, 0, 0}}; }

Element oppose(const Element& a) noexcept { return soustraire(zero_, a); }

// Weakly reduced: every limb below 2^51 + 2^13, whatever it was.
Element reduit(const Element& a) noexcept {
  u64 h[5] = {a.v[0], a.v[1], a.v[2], a.v[3], a.v[4]};
  propager(h);
  return {{h[0], h[1], h[2], h[3], h[4]}};
}

struct Constantes {
  Element d2;  // 2d
  PointEtendu base;
};

const Constantes& constantes() {
  static const Constantes c = [] {
    // The base point: y = 4/5, x the even root (the standard generator).
    static constexpr std::uint8_t x_base[32] = {
        0x1a, 0xd5, 0x25, 0x8f, 0x60, 0x2d, 0x56, 0xc9, 0xb2, 0xa7, 0x25,
        0x95, 0x60, 0xc7, 0x2c, 0x69, 0x5c, 0xdc, 0xd6, 0xfd, 0x31, 0xe2,
        0xa4, 0xc0, 0xfe, 0x53, 0x6e, 0xcd, 0xd3, 0x36, 0x69, 0x21};
    Constantes k;
    const Element d = multiplier(oppose(petit(121665)), inverser(petit(121666)));
    k.d2 = reduit(ajouter(d, d));
    k.base.x = depuis_octets(x_base);
    k.base.y = multiplier(petit(4), inverser(petit(5)));
    k.base.z = un_;
    k.base.t = multiplier(k.base.x, k.base.y);
    return k;
  }();
  return c;
}

// P + Q for any two points (a = -1 twisted Edwards, unified formula).
PointEtendu additionner(const PointEtendu& p, const PointEtendu& q, const Element& d2) noexcept {
  const Element a = multiplier(soustraire(p.y, p.x), soustraire(q.y, q.x));
  const Element b = multiplier(ajouter(p.y, p.x), ajouter(q.y, q.x));
  const Element c = multiplier(multiplier(p.t, d2), q.t);
  const Element zz = multiplier(p.z, q.z);
  const Element d = ajouter(zz, zz);
  const Element e = soustraire(b, a);
  const Element f = soustraire(d, c);
  const Element g = ajouter(d, c);
  const Element h = ajouter(b, a);
  return {multiplier(e, f), multiplier(g, h), multiplier(f, g), multiplier(e, h)};
}

// P + Q with Q affine and precomputed.
PointEtendu additionner_precalcule(const PointEtendu& p, const PointPrecalcule& q) noexcept {
  const Element a = multiplier(ajouter(p.y, p.x), q.ypx);
  const Element b = multiplier(soustraire(p.y, p.x), q.ymx);
  const Element c = multiplier(q.xy2d, p.t);
  const Element d = ajouter(p.z, p.z);
  const Element e = soustraire(a, b);
  const Element h = ajouter(a, b);
  const Element g = ajouter(d, c);
  const Element f = soustraire(d, c);
  return {multiplier(e, f), multiplier(h, g), multiplier(g, f), multiplier(e, h)};
}

// 2P.
PointEtendu doubler(const PointEtendu& p) noexcept {
  const Element xx = carre(p.x);
  const Element yy = carre(p.y);
  const Element zz = carre(p.z);
  const Element b = ajouter(zz, zz);
  const Element s = carre(ajouter(p.x, p.y));
  const Element somme = ajouter(yy, xx);           // -H
  const Element difference = soustraire(yy, xx);   // -G
  const Element e = soustraire(s, somme);          // -E
  const Element f = soustraire(ajouter(b, xx), yy);  // F
  return {multiplier(e, f), multiplier(somme, difference), multiplier(difference, f),
          multiplier(e, somme)};
}

}  // namespace

// Entry [i][m] holds (m + 1)·256^i·P, for i < 32 and m < 8.
struct TableX25519 {
  std::array<std::array<PointPrecalcule, 8>, 32> rangs;
};

namespace {

std::shared_ptr<const TableX25519> construire_table(const PointEtendu& p) {
  const Constantes& k = constantes();
  std::array<PointEtendu, 32 * 8> points;
  PointEtendu rang = p;
  for (std::size_t i = 0; i < 32; ++i) {
    PointEtendu multiple = rang;
    for (std::size_t m = 0; m < 8; ++m) {
      points[i * 8 + m] = multiple;
      multiple = additionner(multiple, rang, k.d2);
    }
    for (int n = 0; n < 8; ++n) rang = doubler(rang);  // 256·rang
  }
  // One inversion for all the points (products of the Z, then back). A Z is
  // never zero: the formulas are complete on this curve.
  std::array<Element, 32 * 8> produits;
  produits[0] = points[0].z;
  for (std::size_t j = 1; j < points.size(); ++j) {
    produits[j] = multiplier(produits[j - 1], points[j].z);
  }
  Element inverse = inverser(produits.back());
  auto t = std::make_shared<TableX25519>();
  for (std::size_t j = points.size(); j-- > 0;) {
    const Element inverse_z = j == 0 ? inverse : multiplier(inverse, produits[j - 1]);
    inverse = multiplier(inverse, points[j].z);
    const Element x = multiplier(points[j].x, inverse_z);
    const Element y = multiplier(points[j].y, inverse_z);
    PointPrecalcule& q = t->rangs[j / 8][j % 8];
    q.ypx = reduit(ajouter(y, x));
    q.ymx = reduit(soustraire(y, x));
    q.xy2d = multiplier(multiplier(x, y), k.d2);
  }
  return t;
}

const TableX25519& table_de_base() {
  static const std::shared_ptr<const TableX25519> table = construire_table(constantes().base);
  return *table;
}

inline void deplacer_si(Element& a, const Element& b, u64 masque) noexcept {
  for (int i = 0; i < 5; ++i) a.v[i] ^= masque & (a.v[i] ^ b.v[i]);
}

// The entry |b|·256^i·B, negated when b < 0, for b in [-8, 8], reading all
// eight entries of the row.
PointPrecalcule choisir(const std::array<PointPrecalcule, 8>& rang, std::int8_t b) noexcept {
  const u64 negatif = static_cast<u64>(static_cast<std::uint8_t>(b) >> 7);
  const u64 absolu = static_cast<u64>(static_cast<std::int64_t>(b) -
                                      2 * (static_cast<std::int64_t>(b) & -static_cast<std::int64_t>(negatif)));
  PointPrecalcule q{un_, un_, zero_};
  for (u64 m = 0; m < 8; ++m) {
    u64 masque = ((absolu ^ (m + 1)) - 1) >> 63;  // 1 when equal
    masque = 0 - masque;
    asm("" : "+r"(masque));
    deplacer_si(q.ypx, rang[m].ypx, masque);
    deplacer_si(q.ymx, rang[m].ymx, masque);
    deplacer_si(q.xy2d, rang[m].xy2d, masque);
  }
  PointPrecalcule moins{q.ymx, q.ypx, oppose(q.xy2d)};
  u64 masque = 0 - negatif;
  asm("" : "+r"(masque));
  deplacer_si(q.ypx, moins.ypx, masque);
  deplacer_si(q.ymx, moins.ymx, masque);
  deplacer_si(q.xy2d, moins.xy2d, masque);
  effacer_objet(moins);
  return q;
}

// u(k·P) for the clamped scalar k and the table of P.
void fois_table(std::uint8_t* sortie, const std::uint8_t* scalaire,
                const TableX25519& t) noexcept {
  const auto& table = t.rangs;
  std::uint8_t k[32];
  std::memcpy(k, scalaire, 32);
  k[0] &= 248;
  k[31] &= 127;
  k[31] |= 64;
  // Signed radix-16 digits in [-8, 8]: k = sum of e[i]·16^i.
  std::int8_t e[64];
  for (int i = 0; i < 32; ++i) {
    e[2 * i] = static_cast<std::int8_t>(k[i] & 15);
    e[2 * i + 1] = static_cast<std::int8_t>(k[i] >> 4);
  }
  std::int8_t retenue = 0;
  for (int i = 0; i < 63; ++i) {
    e[i] = static_cast<std::int8_t>(e[i] + retenue);
    retenue = static_cast<std::int8_t>((e[i] + 8) >> 4);
    e[i] = static_cast<std::int8_t>(e[i] - retenue * 16);
  }
  e[63] = static_cast<std::int8_t>(e[63] + retenue);
  // Odd digits first, times 16, then the even digits.
  PointEtendu h{zero_, un_, un_, zero_};
  for (int i = 1; i < 64; i += 2) h = additionner_precalcule(h, choisir(table[i / 2], e[i]));
  for (int n = 0; n < 4; ++n) h = doubler(h);
  for (int i = 0; i < 64; i += 2) h = additionner_precalcule(h, choisir(table[i / 2], e[i]));
  // u = (Z + Y) / (Z - Y).
  Element u = multiplier(ajouter(h.z, h.y), inverser(soustraire(h.z, h.y)));
  vers_octets(sortie, u);
  effacer(std::span(k));
  effacer(std::span(reinterpret_cast<std::uint8_t*>(e), sizeof e));
  effacer_objet(h);
  effacer_objet(u);
}

// The point of the Edwards curve whose Montgomery u-coordinate is `u`, or
// none when u = -1 or u is not on the curve (a point of its twist, which
// X25519 also accepts): the ladder serves those. Of the two points x and -x
// either will do, k·(-P) and k·P having the same u. `u` is public: this
// runs in variable time.
std::optional<PointEtendu> point_de_u(const std::uint8_t* octets) {
  static constexpr std::uint8_t racine_de_moins_un[32] = {
      0xb0, 0xa0, 0x0e, 0x4a, 0x27, 0x1b, 0xee, 0xc4, 0x78, 0xe4, 0x2f,
      0xad, 0x06, 0x18, 0x43, 0x2f, 0xa7, 0xd7, 0xfb, 0x3d, 0x99, 0x00,
      0x4d, 0x2b, 0x0b, 0xdf, 0xc1, 0x4f, 0x80, 0x24, 0x83, 0x2b};
  const auto egaux = [](const Element& a, const Element& b) {
    std::uint8_t x[32], y[32];
    vers_octets(x, a);
    vers_octets(y, b);
    return std::memcmp(x, y, 32) == 0;
  };
  const Constantes& k = constantes();
  const Element u = depuis_octets(octets);
  const Element u_plus_1 = ajouter(u, un_);
  if (egaux(u_plus_1, zero_)) return std::nullopt;
  const Element y = multiplier(soustraire(u, un_), inverser(u_plus_1));
  // x^2 = (y^2 - 1) / (d y^2 + 1) = n / m; x = n m^3 (n m^7)^((p - 5) / 8).
  const Element yy = carre(y);
  const Element n = soustraire(yy, un_);
  const Element d = multiplier(k.d2, inverser(petit(2)));
  const Element m = ajouter(multiplier(d, yy), un_);
  const Element m3 = multiplier(carre(m), m);
  const Element m7 = multiplier(carre(m3), m);
  Element x = multiplier(multiplier(n, m3), puissance_p58(multiplier(n, m7)));
  const Element mxx = multiplier(m, carre(x));
  if (!egaux(mxx, n)) {
    if (!egaux(mxx, oppose(reduit(n)))) return std::nullopt;
    x = multiplier(x, depuis_octets(racine_de_moins_un));
  }
  return PointEtendu{x, y, un_, multiplier(x, y)};
}

}  // namespace

std::optional<CleX25519Preparee> CleX25519Preparee::preparer(VueOctets publique) {
  if (publique.size() != 32) return std::nullopt;
  CleX25519Preparee cle;
  std::copy(publique.begin(), publique.end(), cle.octets_.begin());
  if (const auto p = point_de_u(publique.data())) cle.table_ = construire_table(*p);
  return cle;
}

std::optional<Cle32> x25519_accord(const Cle32& secret, const CleX25519Preparee& publique) {
  if (!publique.table_) return x25519_accord(secret, publique.octets_);
  Cle32 partage;
  fois_table(partage.data(), secret.data(), *publique.table_);
  std::uint8_t ou = 0;
  for (std::uint8_t o : partage.vue()) ou |= o;
  if (ou == 0) return std::nullopt;
  return partage;
}

CleX25519 x25519_cle_publique(const Cle32& secret) {
  CleX25519 publique;
  fois_table(publique.data(), secret.data(), table_de_base());
  return publique;
}

std::optional<Cle32> x25519_accord(const Cle32& secret, VueOctets publique) {
  if (publique.size() != 32) return std::nullopt;
  Cle32 partage;
  echelle(partage.data(), secret.data(), publique.data());
  // A zero or small-order public key gives zero: refused, in constant time.
  std::uint8_t ou = 0;
  for (std::uint8_t o : partage.vue()) ou |= o;
  if (ou == 0) return std::nullopt;
  return partage;
}

}  // namespace orvath::protocole
